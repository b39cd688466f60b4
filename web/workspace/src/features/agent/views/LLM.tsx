// The answer rounds of a chat: question bubbles, the answer (final or streaming), tips and notices.
import { CloseOutlined, WarningOutlined } from '@ant-design/icons';
import { Button, Skeleton } from 'antd';
import { useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import {
  chatSelectors,
  hasAgentEnd,
  isHumanRound,
  isStreamRound,
  type ChatReads,
  type SearchRound,
} from '../../../entities/chat';
import { libraryChatSelectors, type LibraryChatReads } from '../../libraryChat';
import { MarkdownRenderer } from '../../../entities/markdown';
import {
  checkHasRag,
  getAgentOriginalMessage,
  getLLMContent,
  getStreamContent,
  hasErrorAgentEnd,
  hasErrorLLMAgent,
} from '../agentTree';
import { currentRoundOf, useIsLibraryChat } from '../hooks/useAgentRounds';
import '../agent.css';

function CloseButton({ onClick }: { onClick: () => void }) {
  const { t } = useTranslation();
  return <Button type="text" size="small" aria-label={t('search.aria.close')} icon={<CloseOutlined />} onClick={onClick} />;
}

export function NoRagTip({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="tsr-tip" role="note">
      <span>{t('aiChat.noRagTip')}</span>
      <CloseButton onClick={onClose} />
    </div>
  );
}

export function NoLibraryTip() {
  const dispatch = useAppDispatch();
  const [hidden, setHidden] = useState(() => StorageTTL.get<boolean>(STORAGE_KEYS.DO_NOT_SHOW_NO_LIBRARY_TIP) === true);
  if (hidden) return null;
  return (
    <div className="tsr-tip" role="note">
      <span>
        <Trans
          i18nKey="aiChat.noLibraryPopupContent"
          components={{ LibraryLink: <a href="/app/library" target="_blank" rel="noopener noreferrer" /> }}
        />
      </span>
      <CloseButton
        onClick={() => {
          dispatch(storedKeyActions.noLibraryTipClosed());
          setHidden(true);
        }}
      />
    </div>
  );
}

const Bubble = ({ text }: { text: string }) => (text ? <div className="tsr-question-bubble">{text}</div> : null);

const EMPTY_ROUNDS: SearchRound[] = [];

export interface LLMProps {
  type: string;
  /** Whether the reader's library is known to be empty (shown on the library chat route only). */
  libraryEmpty?: boolean;
}

export function LLM({ type, libraryEmpty = false }: LLMProps) {
  const { t } = useTranslation();
  const isLibraryChat = useIsLibraryChat();
  const rounds = useAppSelector((state: ChatReads & LibraryChatReads) =>
    isLibraryChat ? libraryChatSelectors.getAllRounds('/app/chat')(state) : chatSelectors.getAllRounds(type)(state),
  ) as SearchRound[] | undefined;
  const current = useAppSelector(currentRoundOf(isLibraryChat));
  const [ragTipClosed, setRagTipClosed] = useState(false);

  return (
    <div className="tsr-llm-rounds">
      {isLibraryChat && libraryEmpty && <NoLibraryTip />}
      {(rounds ?? EMPTY_ROUNDS).map((round) => {
        const root = round.rootNode;
        let body: JSX.Element;
        if (isHumanRound(round)) {
          body = <Bubble text={round.humanMessage ?? ''} />;
        } else if (hasErrorAgentEnd(root)) {
          body = (
            <>
              {!isStreamRound(round) && <Bubble text={getAgentOriginalMessage(root)} />}
              {!checkHasRag(root) && !ragTipClosed && <NoRagTip onClose={() => setRagTipClosed(true)} />}
              <MarkdownRenderer content={getLLMContent(root)} />
              {hasErrorLLMAgent(root) && (
                <div className="tsr-tip" role="alert">
                  <WarningOutlined aria-hidden="true" />
                  <span>{t('chat.processWasForced')}</span>
                </div>
              )}
            </>
          );
        } else {
          const streaming = round.id === current?.id ? getStreamContent(root) : undefined;
          if (typeof streaming === 'string' && streaming) {
            body = <MarkdownRenderer content={streaming} />;
          } else if (hasAgentEnd(round)) {
            body = (
              <>
                {!isStreamRound(round) && <Bubble text={getAgentOriginalMessage(root)} />}
                <p className="tsr-no-result">{t('chat.taskNotResult')}</p>
              </>
            );
          } else {
            body = <Skeleton active paragraph={{ rows: 2 }} title={false} />;
          }
        }
        return (
          <div key={round.id} id={round.id} className="tsr-llm-round">
            {body}
          </div>
        );
      })}
    </div>
  );
}
