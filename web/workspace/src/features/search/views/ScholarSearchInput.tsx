// The workspace entry's question box: title, three rows, search kind, agent shortcuts, send.
import { BulbOutlined, DownOutlined, ExperimentOutlined, RobotOutlined } from '@ant-design/icons';
import { Button, Dropdown, Input, Spin } from 'antd';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { getRestorableSearchCategory } from '../../../utils/enums';
import { throttle } from '../../../utils/throttle';
import { whenTypingSettles } from '../../../utils/typing';
import { userSelectors } from '../../../entities/user';
import { useNarrow } from '@tessarka/common/narrow';
import { SearchButton } from './SearchButton';
import { SearchCategoryRadio } from './SearchCategoryRadio';

export interface ScholarSearchInputProps {
  onSearch?: (text: string) => void;
  placeholder?: string;
  defaultValue?: string;
  loading?: boolean;
}

/** What an empty box searches: the placeholder's own example, without its "e.g.," prefix. */
export function placeholderExample(placeholder: string | undefined, defaultPlaceholder: string, prefix: string): string {
  if (placeholder) return placeholder;
  const text = defaultPlaceholder.startsWith(prefix) ? defaultPlaceholder.slice(prefix.length) : defaultPlaceholder;
  return text.trim();
}

export function ScholarSearchInput({ onSearch, placeholder, defaultValue = '', loading = false }: ScholarSearchInputProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();
  const narrow = useNarrow();
  const userName = useAppSelector(userSelectors.userName);
  const [text, setText] = useState(defaultValue);
  const composing = useRef(false);
  const inFlight = useRef(false);
  const latest = useRef({ text, loading, onSearch, placeholder });
  latest.current = { text, loading, onSearch, placeholder };

  useEffect(() => {
    const stored = StorageTTL.get(STORAGE_KEYS.SEARCH_CATEGORY);
    if (stored !== null && !getRestorableSearchCategory(stored)) dispatch(storedKeyActions.searchCategoryDropped());
  }, [dispatch]);

  const submit = useMemo(
    () =>
      throttle(
        () => {
          const { text: typed, loading: busy, onSearch: search, placeholder: own } = latest.current;
          if (busy || inFlight.current) return;
          inFlight.current = true;
          setTimeout(() => {
            inFlight.current = false;
          }, 1000);
          if (typed === '') {
            search?.(placeholderExample(own, t('aiFeeds.searchPlaceholder'), t('aiFeeds.etc')));
            return;
          }
          if (!typed.trim()) return;
          search?.(typed);
        },
        1000,
        { trailing: false },
      ),
    [t],
  );

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return;
    if (composing.current || event.nativeEvent.isComposing) return;
    event.preventDefault();
    submit();
  };

  const shortcuts = [
    { key: 'featured', label: t('inspiration.title'), icon: <ExperimentOutlined />, state: { tips: 'featured' } },
    { key: 'deepseek', label: t('inspiration.detail.overview.deepseekAgentTitle'), icon: <RobotOutlined />, state: undefined },
    { key: 'inspiration', label: t('inspiration.detail.overview.inspirationTitle'), icon: <BulbOutlined />, state: { tips: 'inspiration' } },
  ];
  const openAgent = (key: string) => navigate('/app/agent', { state: shortcuts.find((s) => s.key === key)?.state });

  return (
    <div className="tsr-scholar-input">
      <h1 className="tsr-search-title">{t('search.titleNew', { nameSep: userName ? t('search.nameSep', { name: userName }) : '' })}</h1>
      <div className="tsr-search-box">
        <Input.TextArea
          rows={3}
          value={text}
          aria-label={t('search.searchBox')}
          placeholder={placeholder ?? t('aiFeeds.searchPlaceholder')}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          onCompositionStart={() => (composing.current = true)}
          onCompositionUpdate={() => (composing.current = true)}
          onCompositionEnd={() => (composing.current = false)}
          variant="borderless"
        />
        <div className="tsr-search-row">
          {/* The tools wrap among themselves; the send button keeps its place at the row's end. */}
          <div className="tsr-search-row-tools">
            <SearchCategoryRadio size="medium" theme="light" isScholarSearch />
            {narrow ? (
              <Dropdown
                menu={{ items: shortcuts.map(({ key, label, icon }) => ({ key, label, icon })), onClick: ({ key }) => openAgent(key) }}
              >
                <Button aria-label={t('search.moreShortcuts')} icon={<DownOutlined />} />
              </Dropdown>
            ) : (
              shortcuts.map(({ key, label, icon }) => (
                <Button key={key} icon={icon} className="tsr-shortcut" onClick={() => openAgent(key)}>
                  {label}
                </Button>
              ))
            )}
          </div>
          {loading ? <Spin size="small" /> : <SearchButton onClick={() => void whenTypingSettles().then(submit)} />}
        </div>
      </div>
    </div>
  );
}
