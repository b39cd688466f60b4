// A shared deep-search session, readable without signing in: its verified papers and workflow,
// and an input that starts the reader's own search from the same question.
import { ArrowUpOutlined } from '@ant-design/icons';
import { Input, Skeleton } from 'antd';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { getItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { lastSearchActions } from '../../../entities/quickSearch';
import { ChatMain } from '../../agent';
import { ChatStep } from '../../taskAnalysis';
import { chatSelectors } from '../../../entities/chat';
import { useSearchSession } from '../../search';
import { signInLogto, userSelectors } from '../../../entities/user';
import { useShareHistory } from '../hooks/useShareHistory';
import './sharedPage.css';

/** Enter right after an IME composition ends belongs to the composition. */
const IME_SKIP_MS = 10;

export function SharedSearchPage() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const history = useShareHistory();
  const signedIn = useAppSelector(userSelectors.isLogin);
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const running = useAppSelector(chatSelectors.getTaskStart);
  const { createNewSearchSession } = useSearchSession();
  const [text, setText] = useState('');
  const composing = useRef(false);
  const skipEnter = useRef(false);

  const original = (round?.rootNode.start?.metadata as { original_message?: unknown } | undefined)?.original_message;
  useEffect(() => {
    if (typeof original === 'string') setText(original);
  }, [round?.id, original]);

  const edit = (value: string) => {
    setText(value);
    dispatch(lastSearchActions.typed(value));
  };

  const canSend = text.trim() !== '' && !running;

  const send = async () => {
    const question = text.trim();
    if (!question || running) return;
    if (!signedIn) {
      dispatch(lastSearchActions.typed(text));
      void signInLogto();
      return;
    }
    const category = String(getItem(STORAGE_KEYS.SEARCH_CATEGORY) ?? '') || 'search';
    const session = await createNewSearchSession(question, category);
    if (!session?.uuid) return;
    window.open(`/app/search/${encodeURIComponent(session.uuid)}?q=${encodeURIComponent(question)}`, '_blank');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return;
    if (composing.current || skipEnter.current || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  };

  return (
    <div className="tsr-shared-page" data-screen="SharedSearchPage">
      <div className="tsr-shared-page__input">
        <Input.TextArea
          autoSize={{ minRows: 1, maxRows: 4 }}
          placeholder={t('share.page.placeholder')}
          value={text}
          onChange={(event) => edit(event.target.value)}
          onKeyDown={onKeyDown}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={() => {
            composing.current = false;
            skipEnter.current = true;
            setTimeout(() => {
              skipEnter.current = false;
            }, IME_SKIP_MS);
          }}
        />
        <button
          type="button"
          tabIndex={-1}
          className={`tsr-shared-page__send${canSend ? '' : ' tsr-shared-page__send--disabled'}`}
          aria-label={t('share.page.send')}
          aria-disabled={!canSend}
          onClick={() => void send()}
        >
          <ArrowUpOutlined />
        </button>
      </div>
      {history.state === 'loaded' ? (
        <div className="tsr-shared-page__body">
          <ChatMain type="/search/shared" className="tsr-shared-page__main" />
          <ChatStep />
        </div>
      ) : history.state === 'failed' ? (
        <LoadFailed className="tsr-shared-page__failed" onRetry={history.retry} />
      ) : (
        <div className="tsr-shared-page__loading" aria-busy="true">
          <Skeleton active paragraph={{ rows: 4 }} />
          <Skeleton active paragraph={{ rows: 4 }} />
        </div>
      )}
    </div>
  );
}
