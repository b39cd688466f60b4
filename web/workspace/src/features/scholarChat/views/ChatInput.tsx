// The scholar question box: a growing text area, a send (or stop) button behind the moderation
// check, the library count button, and the empty-library tip.
import { BookOutlined, CloseOutlined, InfoCircleOutlined, LoadingOutlined, PauseCircleFilled, SendOutlined } from '@ant-design/icons';
import { message } from 'antd';
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';

import { useNetworkErrorHandler } from '../../../components/useNetworkErrorHandler';
import { useAppSelector } from '../../../store/hooks';
import { keepTypingFocus, whenTypingSettles } from '../../../utils/typing';
import { useSensitiveAudit } from '../hooks/useSensitiveAudit';
import { scholarChatSelectors } from '../scholarChatSelectors';

export interface ChatInputProps {
  mode?: 'question' | 'answer';
  id?: string;
  value: string;
  placeholder?: string;
  onChange: (value: string) => void;
  onEnter: (text: string) => void;
  counts?: number;
  loading?: boolean;
  /** The count could not be fetched: no number is shown, and no empty-library tip. */
  countFailed?: boolean;
  /** The question is on its way (its session is being created): the send button shows it is busy. */
  sending?: boolean;
  /** Nothing can be sent yet (the conversation it belongs to is not loaded); typing still works. */
  held?: boolean;
}

export function ChatInput({
  mode = 'question',
  id,
  value,
  placeholder,
  onChange,
  onEnter,
  counts = 0,
  loading = false,
  countFailed = false,
  sending = false,
  held = false,
}: ChatInputProps) {
  const { t } = useTranslation();
  const [messageApi, holder] = message.useMessage();
  useNetworkErrorHandler(messageApi);
  const requesting = useAppSelector(scholarChatSelectors.getCreatingSession);
  const { onAuditText } = useSensitiveAudit();
  const [composing, setComposing] = useState(false);
  const [refused, setRefused] = useState(false);
  const [tipClosed, setTipClosed] = useState(false);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const trimmed = value.trim();
  const answering = mode === 'answer' && requesting;

  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${area.scrollHeight}px`;
  }, [value]);

  const change = (event: ChangeEvent<HTMLTextAreaElement>) => {
    setRefused(false);
    onChange(event.target.value);
  };

  const send = useCallback(async () => {
    // The keys typed before the click arrive first; then the box's own current text is sent.
    await whenTypingSettles();
    const text = (areaRef.current?.value ?? value).trim();
    const verdict = await onAuditText(text);
    if (verdict) setRefused(true);
    if ((!text || verdict) && !requesting) return;
    onEnter(text);
  }, [onAuditText, onEnter, requesting, value]);

  const canSend = trimmed !== '' && !composing && !sending && !held;
  const showTip = !loading && !countFailed && counts <= 0 && !tipClosed;
  // Until a count is known (still loading, or its fetch failed) the button names the library only.
  const libraryLabel = loading || countFailed ? t('scholarQa.knowledge.library') : t('scholarQa.knowledge.papers', { count: counts });

  return (
    <div className={`tsr-scholar-chat-input is-${mode}`}>
      {holder}
      <div className="tsr-scholar-chat-input-box">
        <textarea
          id={id}
          ref={areaRef}
          rows={1}
          value={value}
          placeholder={placeholder}
          onChange={change}
          onCompositionStart={() => setComposing(true)}
          onCompositionEnd={() => setComposing(false)}
        />
        <div className="tsr-scholar-chat-input-bar">
          <button type="button" className="tsr-scholar-library-button" disabled={held} onClick={() => onEnter(trimmed)}>
            <BookOutlined aria-hidden="true" /> {libraryLabel}
          </button>
          {answering ? (
            <button type="button" className="tsr-scholar-send is-stop" aria-label={t('scholarQa.controls.stop')} onClick={() => void send()}>
              <PauseCircleFilled aria-hidden="true" />
            </button>
          ) : (
            <button
              type="button"
              className="tsr-scholar-send"
              aria-label={t('scholarQa.controls.send')}
              disabled={!canSend}
              aria-busy={sending || undefined}
              onMouseDown={keepTypingFocus}
              onClick={() => void send()}
            >
              {sending ? <LoadingOutlined aria-hidden="true" /> : <SendOutlined aria-hidden="true" />}
            </button>
          )}
        </div>
      </div>
      {refused && (
        <div className="tsr-scholar-moderation-error" role="alert">
          {t('scholarQa.moderationTextError')}
        </div>
      )}
      {countFailed && (
        <div className="tsr-scholar-count-failed" role="status">
          {t('failures.indexCountFailed')}
        </div>
      )}
      {showTip && (
        <div className="tsr-scholar-empty-tip" role="note">
          <InfoCircleOutlined aria-hidden="true" />
          <span>
            <Trans i18nKey="scholarQa.knowledge.empty" components={[<Link key="library" to="/app/library" />]} />
          </span>
          <button type="button" aria-label={t('scholarQa.controls.closeTip')} onClick={() => setTipClosed(true)}>
            <CloseOutlined aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
