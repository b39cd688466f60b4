// The result list of a quick-search session, one page after another as the user scrolls.
import '../quickSearch.css';
import { Skeleton, Spin } from 'antd';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import InfiniteScroll from 'react-infinite-scroll-component';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { sessionSelectors } from '../../../entities/session';
import { useQuickSearch } from '../hooks/useQuickSearch';
import { quickSearchSelectors, search } from '../quickSearchSlice';
import { QuickItem } from './QuickItem';

export function QuickMain() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { firstPageFailed, retryFirstPage } = useQuickSearch();
  const results = useAppSelector(quickSearchSelectors.organicResults);
  const { page, page_size } = useAppSelector(quickSearchSelectors.pagination);
  // Later pages are filed under the same (decoded) session id as the first.
  const sessionId = useAppSelector(sessionSelectors.currentSessionId) ?? '';
  const title = useAppSelector(sessionSelectors.sessionTitle) ?? '';
  const shownAt = useRef(Date.now());
  // The list asks for the next page once per change of its length; a page that failed changes
  // nothing, so each failure counts as a change too and reaching the end again asks again.
  const [failures, setFailures] = useState(0);

  // A first page that failed says so with Retry; one still on its way shows the skeleton.
  if (!results && firstPageFailed) {
    return (
      <div id="quick-search-container" className="tsr-quick-main">
        <LoadFailed onRetry={retryFirstPage} />
      </div>
    );
  }
  if (!results) {
    return (
      <div id="quick-search-container" className="tsr-quick-main">
        <Skeleton active paragraph={{ rows: 3 }} />
      </div>
    );
  }
  const hasMore = page * page_size <= results.length;
  const next = () =>
    void dispatch(search({ session_id: sessionId, query: title, page: page + 1, page_size: 20 })).then((result) => {
      if (search.rejected.match(result)) setFailures((count) => count + 1);
    });
  return (
    <div id="quick-search-container" className="tsr-quick-main">
      <InfiniteScroll
        dataLength={results.length + failures}
        next={next}
        hasMore={hasMore}
        scrollableTarget="quick-search-container"
        loader={
          <div className="tsr-quick-loading">
            <Spin size="small" /> {t('feeds.loading')}
          </div>
        }
        endMessage={<div className="tsr-quick-end">{t('feeds.noMoreData')}</div>}
      >
        {results.map((item, idx) => (
          <QuickItem key={item.result_id ?? `no-id-${idx}`} item={item} idx={idx} startLoadTime={shownAt.current} />
        ))}
      </InfiniteScroll>
    </div>
  );
}
