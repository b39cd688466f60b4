// A growing text area: Enter sends (not with Shift, not while composing), at most 1,000 characters.
import { PaperClipOutlined, SendOutlined } from '@ant-design/icons';
import { Button, Input } from 'antd';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

export const CHAT_INPUT_LIMIT = 1000;

export interface ChatInputProps {
  placeholder: string;
  disabled?: boolean;
  onSend: (text: string) => void;
  onFile?: (file: File) => void;
  fileDisabled?: boolean;
}

export function ChatInput({ placeholder, disabled, onSend, onFile, fileDisabled }: ChatInputProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const composing = useRef(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const send = () => {
    const trimmed = text.trim();
    if (!trimmed || disabled) return;
    onSend(trimmed);
    setText('');
  };

  return (
    <div className="tsr-chat-input">
      <Input.TextArea
        value={text}
        disabled={disabled}
        placeholder={placeholder}
        autoSize={{ minRows: 1, maxRows: 8 }}
        onChange={(event) => {
          if (event.target.value.length <= CHAT_INPUT_LIMIT) setText(event.target.value);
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
      {onFile && (
        <>
          <input
            ref={fileInput}
            type="file"
            hidden
            onChange={(event) => {
              const file = event.target.files?.[0];
              if (file) onFile(file);
              event.target.value = '';
            }}
          />
          <Button
            type="text"
            icon={<PaperClipOutlined />}
            aria-label={t('inspiration.chat.attachFile')}
            disabled={disabled || fileDisabled}
            onClick={() => fileInput.current?.click()}
          />
        </>
      )}
      <Button type="primary" icon={<SendOutlined />} aria-label={t('inspiration.chat.send')} disabled={disabled || !text.trim()} onClick={send} />
    </div>
  );
}
