// The message input of an agent workspace's chat: a growing text area where Enter sends (not with
// Shift, not while composing), an optional file button, and the send button. Each workspace gives
// its texts and its limits.
import { PaperClipOutlined } from '@ant-design/icons';
import { Button, Input } from 'antd';
import { useRef, useState, type ReactNode } from 'react';

import './agentWorkspace.css';

export interface ChatInputProps {
  placeholder: string;
  /** The text area is named by its placeholder as well. */
  labelledByPlaceholder?: boolean;
  disabled?: boolean;
  /** The most lines the text area grows to. */
  maxRows: number;
  /** The most characters a message may have; longer input is not taken. */
  limit?: number;
  /** Gets the trimmed text; the input is cleared unless it answers false. */
  onSend: (text: string) => boolean | void;
  sendLabel: string;
  /** The send button's icon, or else `sendText` as its content. */
  sendIcon?: ReactNode;
  sendText?: ReactNode;
  /** A file button beside the text area. */
  attach?: { label: string; disabled?: boolean; onFile: (file: File) => void };
}

export function ChatInput({
  placeholder,
  labelledByPlaceholder,
  disabled,
  maxRows,
  limit,
  onSend,
  sendLabel,
  sendIcon,
  sendText,
  attach,
}: ChatInputProps) {
  const [text, setText] = useState('');
  const composing = useRef(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const send = () => {
    const trimmed = text.trim();
    if (!trimmed || disabled) return;
    if (onSend(trimmed) !== false) setText('');
  };

  return (
    <div className="tsr-chat-input">
      <Input.TextArea
        aria-label={labelledByPlaceholder ? placeholder : undefined}
        value={text}
        disabled={disabled}
        placeholder={placeholder}
        autoSize={{ minRows: 1, maxRows }}
        onChange={(event) => {
          if (limit === undefined || event.target.value.length <= limit) setText(event.target.value);
        }}
        onCompositionStart={() => {
          composing.current = true;
        }}
        onCompositionEnd={() => {
          composing.current = false;
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.shiftKey && !composing.current && !event.nativeEvent.isComposing) {
            event.preventDefault();
            send();
          }
        }}
      />
      {attach && (
        <>
          <input
            ref={fileInput}
            type="file"
            hidden
            onChange={(event) => {
              const file = event.target.files?.[0];
              if (file) attach.onFile(file);
              event.target.value = '';
            }}
          />
          <Button
            type="text"
            icon={<PaperClipOutlined />}
            aria-label={attach.label}
            disabled={disabled || attach.disabled}
            onClick={() => fileInput.current?.click()}
          />
        </>
      )}
      <Button type="primary" icon={sendIcon} aria-label={sendLabel} disabled={disabled || !text.trim()} onClick={send}>
        {sendIcon ? undefined : sendText}
      </Button>
    </div>
  );
}
