// The result column of a session: the verified papers (search and shared pages) or the answer
// rounds (library chat), with the "Search More" footer that shows when the reader scrolls up.
import { Button } from 'antd';
import { useEffect, useMemo, useRef, useState, type UIEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { chatSelectors, TaskStatus } from '../../../entities/chat';
import { useSearchMessage } from '../../search/hooks/useSearchMessage';
import { toSessionUuid } from '../../../entities/session';
import { VerifierList } from '../../verifier/views/VerifierList';
import { useLibraryEmpty } from '../hooks/useLibraryEmpty';
import { LLM } from './LLM';
import { StreamingContainer } from './StreamingContainer';
import '../agent.css';

export type ChatMainType = '/app/search' | '/search/shared' | '/app/chat';

type Footer = 'hidden' | 'shown' | 'leaving';

const RESULT_ROUTES = ['/app/search', '/search/shared', '/app/shared'];

export function ChatMain({ type, className }: { type: ChatMainType; className?: string }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const sessionId = uuid ? toSessionUuid(uuid) : null;
  const isLibraryChat = pathname.includes('/app/chat');
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const libraryEmpty = useLibraryEmpty(isLibraryChat);
  const { searchMore, refreshSessionMessage } = useSearchMessage();
  const [footer, setFooter] = useState<Footer>('hidden');
  const lastTop = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  const refresh = useMemo(
    () => throttle(() => void refreshSessionMessage(), 5000, { trailing: false }),
    [refreshSessionMessage],
  );
  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshSessionMessage, refresh);
    return () => subscription.unsubscribe();
  }, [refresh]);
  useEffect(() => () => clearTimeout(timer.current), []);

  if (!isLibraryChat && !sessionId) return null;

  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const top = event.currentTarget.scrollTop;
    if (top < lastTop.current) {
      clearTimeout(timer.current);
      setFooter('shown');
    } else if (top > lastTop.current && footer === 'shown') {
      setFooter('leaving');
      timer.current = setTimeout(() => setFooter('hidden'), 0);
    }
    lastTop.current = top;
  };

  const showsResults = RESULT_ROUTES.some((route) => pathname.startsWith(route));
  const footerElement =
    footer !== 'hidden' && taskStatus !== TaskStatus.IN_PROGRESS ? (
      <div className={`tsr-search-more-footer${footer === 'leaving' ? ' is-leaving' : ''}`}>
        <Button
          onClick={() => {
            void searchMore().finally(() => setFooter('hidden'));
          }}
        >
          {t('search.searchInputTool.searchMore')}
        </Button>
      </div>
    ) : null;
  const content = showsResults ? <VerifierList>{footerElement}</VerifierList> : <LLM type={type} libraryEmpty={libraryEmpty} />;

  if (isLibraryChat) {
    return (
      <StreamingContainer id="chat-main" className={['tsr-chat-main', className].filter(Boolean).join(' ')}>
        {content}
      </StreamingContainer>
    );
  }
  return (
    <div id="chat-main" className={['tsr-chat-main', className].filter(Boolean).join(' ')} onScroll={onScroll}>
      {content}
    </div>
  );
}
