// "/scholar-search": the landing search screen, with a moderation check on its button.
import './search.css';
import { Input, Popover } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { textsOf } from '../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { whenTypingSettles } from '../../../utils/typing';
import { chatSelectors } from '../../../entities/chat';
import { isTextRefusedByModeration } from '../../common';
import { lastSearchActions, quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import { userSelectors } from '../../../entities/user';
import { defaultOnboardingId, type SearchExample } from '../examples';
import { useNarrow } from '@tessarka/common/narrow';
import { useSearchAnalytics } from '../hooks/useSearchAnalytics';
import { useSearchSession } from '../hooks/useSearchSession';
import { pageLoader, sessionPageAddress } from '../navigation';
import { SearchButton } from './SearchButton';
import { SearchCategoryRadio } from './SearchCategoryRadio';
import { SearchFooterNew } from './SearchFooterNew';
import { SearchHeaderNew } from './SearchHeaderNew';

export interface ScholarSearchPageNewProps {
  theme?: 'light' | 'default';
  onSearch?: (text: string) => unknown;
  examples?: SearchExample[];
  quickExamples?: SearchExample[];
  isPartnerSearch?: boolean;
}

const COMPOSITION_GRACE_MS = 10;
const storedCategory = () => StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) || 'search';

export function ScholarSearchPageNew({ theme, onSearch, examples, quickExamples, isPartnerSearch }: ScholarSearchPageNewProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const narrow = useNarrow();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const running = useAppSelector(chatSelectors.getTaskStart);
  const category = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchCategory) ?? 'search';
  const { createNewSearchSession } = useSearchSession();
  const { captureInputStarted } = useSearchAnalytics();
  const [text, setText] = useState('');
  const [loading, setLoading] = useState(false);
  const [refused, setRefused] = useState(false);
  const composing = useRef(false);
  const compositionEndedAt = useRef(0);
  const latest = useRef({ onSearch, lang: i18n.language });
  latest.current = { onSearch, lang: i18n.language };

  useEffect(() => {
    const params = new URLSearchParams(window.location.search);
    const s = params.get('s');
    if (s !== null) {
      setText(s);
      params.delete('s');
      const rest = params.toString();
      window.history.replaceState(window.history.state, '', `${window.location.pathname}${rest ? `?${rest}` : ''}`);
    }
    dispatch(quickSearchActions.setSearchCategory('search'));
  }, [dispatch]);

  const openSession = useCallback((uuid: string, query: Record<string, string>) => {
    getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
    pageLoader.load(sessionPageAddress(uuid, query));
  }, []);

  const searchText = useMemo(
    () =>
      throttle(
        async (typed: string) => {
          const query = typed.trim();
          if (!query) return;
          if (latest.current.onSearch) {
            await latest.current.onSearch(query);
            return;
          }
          setLoading(true);
          const session = await createNewSearchSession(query, storedCategory());
          setLoading(false);
          if (session?.uuid) openSession(session.uuid, { q: query });
        },
        5000,
        { trailing: false },
      ),
    [createNewSearchSession, openSession],
  );

  const startExample = useMemo(
    () =>
      throttle(
        async ({ uuid, query }: { uuid: string; query: string }) => {
          if (latest.current.onSearch) {
            await latest.current.onSearch(query);
            return;
          }
          const kind = storedCategory() === 'quick_search' ? 'quick_search' : 'onboarding';
          const session = await createNewSearchSession(query, kind);
          if (session?.uuid) openSession(session.uuid, { oq: query, uid: uuid });
        },
        5000,
        { trailing: false },
      ),
    [createNewSearchSession, openSession],
  );

  const builtInExample = () => {
    const texts = textsOf(latest.current.lang === 'en' ? 'en' : 'zh').search;
    const query = storedCategory() === 'quick_search' ? texts.defaultQuickSearchText : texts.defaultOnboardingText;
    startExample({ uuid: defaultOnboardingId, query });
  };

  const onChange = (value: string) => {
    if (text === '' && value !== '') captureInputStarted(signedIn, pathname);
    setRefused(false);
    setText(value);
    dispatch(lastSearchActions.typed(value));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return;
    if (composing.current || event.nativeEvent.isComposing) return;
    if (Date.now() - compositionEndedAt.current < COMPOSITION_GRACE_MS) return;
    event.preventDefault();
    if (running) return;
    if (text.trim()) searchText(text);
    else builtInExample();
  };

  const typed = useRef(text);
  typed.current = text;

  const onButton = async () => {
    // The keys typed before the click arrive first; then the box's text is read.
    await whenTypingSettles();
    const query = typed.current;
    if (running) return;
    if (!query.trim()) {
      builtInExample();
      return;
    }
    if (await isTextRefusedByModeration(dispatch, query)) {
      setRefused(true);
      return;
    }
    searchText(query);
  };

  const landing = pathname.startsWith('/en') || pathname.startsWith('/zh');
  const quick = category === 'quick_search';
  return (
    <div className={['tsr-scholar-search', landing ? 'is-landing' : '', theme === 'light' ? 'theme-light' : ''].join(' ')}>
      <SearchHeaderNew isPartnerSearch={isPartnerSearch} />
      <Popover open={refused} content={t('scholarQa.moderationTextError')} placement="bottom">
        <div className="tsr-search-box">
          <Input.TextArea
            autoSize={{ minRows: 1, maxRows: 4 }}
            value={text}
            aria-label={t('search.searchBox')}
            placeholder={t(quick ? 'search.typeMessageQuick' : 'search.typeMessageDeep')}
            onChange={(event) => onChange(event.target.value)}
            onKeyDown={onKeyDown}
            onCompositionStart={() => (composing.current = true)}
            onCompositionUpdate={() => (composing.current = true)}
            onCompositionEnd={() => {
              composing.current = false;
              compositionEndedAt.current = Date.now();
            }}
            variant="borderless"
          />
          <div className="tsr-search-row">
            <SearchCategoryRadio size={narrow ? 'medium' : 'large'} theme="light" />
            <span className="tsr-row-spacer" />
            <SearchButton iconType="search" loading={loading} disabled={running} onClick={() => void onButton()} />
          </div>
        </div>
      </Popover>
      <p className="tsr-category-desc">
        {t(quick ? 'search.categoryButtonPopup.quickDesc' : 'search.categoryButtonPopup.deepDesc')}
      </p>
      <SearchFooterNew
        showQuick={quick}
        examples={examples}
        quickExamples={quickExamples}
        onExampleClick={(uuid, query) => startExample({ uuid, query })}
      />
    </div>
  );
}
