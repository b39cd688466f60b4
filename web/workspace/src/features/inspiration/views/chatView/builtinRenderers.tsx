// How each kind of chat message is drawn.
import { CheckOutlined, LoadingOutlined } from '@ant-design/icons';
import { Tooltip } from 'antd';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import type { QuestionOption } from '../../../../components/agentWorkspace/activity';
import { MarkdownText } from '../../../../entities/markdown';
import type { ChatMessage } from '../../chatMessages';

export interface RenderContext {
  onAnswer?: (message: ChatMessage, option: QuestionOption) => void;
}

function QuestionCard({ message, onAnswer }: { message: ChatMessage } & RenderContext) {
  const content = message.content as {
    question?: string;
    header?: string;
    options?: QuestionOption[];
    isAnswered?: boolean;
    selectedAnswers?: string[];
  };
  const selected = content.selectedAnswers ?? [];
  return (
    <div className="tsr-question-card">
      <div className="tsr-question-header">
        <span className="tsr-q-mark">Q</span> {content.header}
      </div>
      <p>{content.question}</p>
      <ol className="tsr-question-options">
        {(content.options ?? []).map((option, index) => (
          <li key={option.label}>
            <button
              type="button"
              disabled={content.isAnswered}
              aria-pressed={selected.includes(option.label)}
              onClick={() => !content.isAnswered && onAnswer?.(message, option)}
            >
              <span className="tsr-option-letter">{String.fromCharCode(65 + index)}</span>
              <span>{option.label}</span>
              {option.description && <small>{option.description}</small>}
              {selected.includes(option.label) && <CheckOutlined aria-hidden="true" />}
            </button>
          </li>
        ))}
      </ol>
    </div>
  );
}

function BashCard({ message }: { message: ChatMessage }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const content = message.content as { description?: string; command?: string; output?: string };
  return (
    <div className="tsr-bash-card">
      <div>{content.description}</div>
      <button type="button" className="tsr-link" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? t('inspiration.chat.hideCommand') : t('inspiration.chat.showCommand')}
      </button>
      {open && (
        <>
          <pre className="tsr-bash-command">{content.command}</pre>
          {content.output && <pre className="tsr-bash-output">{content.output}</pre>}
        </>
      )}
    </div>
  );
}

function FileCard({ message }: { message: ChatMessage }) {
  const content = message.content as { fileName?: string; filePath?: string; preview?: string; icon?: string; label?: string; size?: string };
  return (
    <div className="tsr-file-card">
      <span aria-hidden="true">{content.icon}</span>
      <Tooltip title={content.filePath}>
        <strong>{content.fileName}</strong>
      </Tooltip>
      {content.size && <small>{content.size}</small>}
      <span className="tsr-file-mode">{content.label}</span>
      {content.preview && <pre>{content.preview}</pre>}
    </div>
  );
}

export const builtinRenderers: Record<string, (message: ChatMessage, context: RenderContext) => ReactNode> = {
  text: (message) => (
    <span style={message.content.color ? { color: String(message.content.color) } : undefined}>{String(message.content.text ?? '')}</span>
  ),
  question: (message, context) => <QuestionCard message={message} onAnswer={context.onAnswer} />,
  markdown: (message) => <MarkdownText text={String(message.content.text ?? '')} />,
  bash: (message) => <BashCard message={message} />,
  file: (message) => <FileCard message={message} />,
  thinking: (message) => (
    <span className="tsr-thinking">
      <LoadingOutlined aria-hidden="true" /> {String(message.content.text ?? '')}
    </span>
  ),
};

export function renderMessage(message: ChatMessage, context: RenderContext): ReactNode {
  const renderer = builtinRenderers[message.contentType] ?? builtinRenderers.text;
  return renderer(message, context);
}
