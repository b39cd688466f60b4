// The examples under the landing screen's box, a few at a time, category by category.
import { SearchOutlined, SyncOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getSeoOssUrl } from '@tessarka/common/env';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { fetchOnboardingList, fetchQuickExamplesList, type WithQuickSearch } from '../../../entities/quickSearch';
import { exampleLabel, examplePicture, exampleText, exampleWindow, roundRobinExamples, type SearchExample } from '../examples';
import { useNarrow } from '@tessarka/common/narrow';

export interface SearchFooterNewProps {
  onExampleClick?: (id: string, text: string) => void;
  className?: string;
  theme?: string;
  examples?: SearchExample[];
  quickExamples?: SearchExample[];
  showQuick?: boolean;
}

export function SearchFooterNew({ onExampleClick, className, examples, quickExamples, showQuick = false }: SearchFooterNewProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const narrow = useNarrow();
  const guided = useAppSelector((state: WithQuickSearch) => state.quickSearch.onboardingList) as SearchExample[];
  const quick = useAppSelector((state: WithQuickSearch) => state.quickSearch.quickExamplesList) as SearchExample[];
  const [offset, setOffset] = useState(0);
  const [fading, setFading] = useState(false);
  const source = showQuick ? (quickExamples ?? quick) : (examples ?? guided);

  // Fetched on mount and whenever the kind changes, when neither the caller nor the store has the list.
  const fetchMissing = useEffectEvent((quickKind: boolean) => {
    if (quickKind && !quickExamples && quick.length === 0) void dispatch(fetchQuickExamplesList());
    if (!quickKind && !examples && guided.length === 0) void dispatch(fetchOnboardingList());
  });
  useEffect(() => {
    fetchMissing(showQuick);
  }, [showQuick, fetchMissing]);

  const ordered = useMemo(() => roundRobinExamples(source ?? []), [source]);
  const size = narrow ? 3 : 5;
  useEffect(() => setOffset(0), [ordered]);
  useEffect(() => {
    if (!fading) return undefined;
    const timer = setTimeout(() => setFading(false), 500);
    return () => clearTimeout(timer);
  }, [fading]);

  if (ordered.length === 0) return null;
  const shown = exampleWindow(ordered, offset, size);
  const lang = i18n.language;
  return (
    <footer className={['tsr-search-footer', className ?? ''].join(' ')}>
      <div className="tsr-footer-head">
        <span>{t('search.tryExamples')}</span>
        <Button
          type="text"
          icon={<SyncOutlined />}
          onClick={() => {
            setOffset((value) => (value + size) % ordered.length);
            if (!narrow) setFading(true);
          }}
        >
          {t('search.change')}
        </Button>
      </div>
      <ul className={['tsr-examples', fading ? 'is-fading' : ''].join(' ')}>
        {shown.map((example, i) => {
          const text = exampleText(example, lang);
          return (
            <li key={`${offset}-${i}`}>
              <button type="button" className="tsr-example" onClick={() => onExampleClick?.(example.uuid ?? '', text)}>
                <img
                  src={examplePicture(getSeoOssUrl(), example)}
                  alt=""
                  onError={(event) => {
                    event.currentTarget.style.display = 'none';
                  }}
                />
                <span className="tsr-example-label">{exampleLabel(example, lang)}</span>
                <span className="tsr-example-text">{text}</span>
                <SearchOutlined aria-hidden />
              </button>
            </li>
          );
        })}
      </ul>
    </footer>
  );
}
