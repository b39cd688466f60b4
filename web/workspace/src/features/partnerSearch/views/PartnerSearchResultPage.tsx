// "/app/partner-search/:uuid": the partner library's results by category, page by page.
import { ArrowDownOutlined, LoadingOutlined } from '@ant-design/icons';
import { Badge, Button, Input, Spin, Tabs } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useLocation, useParams, useSearchParams } from 'react-router-dom';

import { usePartnerSearchStart } from '../hooks/usePartnerSearchStart';
import {
  PARTNER_TAB_KEYS,
  PartnerSearchTabEnum,
  isPartnerMember,
  mergeCategories,
  resolvePartnerSearchTabKey,
  type PartnerCategoryResult,
  type PartnerTabKey,
} from '../partnerSearch';
import { partnerSearchService } from '../partnerSearchService';
import { LibrarySearchItemCard } from './LibrarySearchItemCard';

export const LOAD_MORE_LEAVE = 200;

export function PartnerSearchResultPage() {
  const { t } = useTranslation();
  const { uuid = '' } = useParams();
  const [params] = useSearchParams();
  const location = useLocation();
  const query = params.get('q') ?? '';
  const start = usePartnerSearchStart();
  const [member] = useState(() => isPartnerMember());
  const stateType = (location.state as { type?: string } | null)?.type;
  const [tab, setTab] = useState<PartnerTabKey>(resolvePartnerSearchTabKey(stateType) ?? 'resources');
  const [paging, setPaging] = useState({ from: 1, size: 10 });
  const [categories, setCategories] = useState<PartnerCategoryResult[]>([]);
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const [barShown, setBarShown] = useState(false);
  const [barLeaving, setBarLeaving] = useState(false);
  const [draft, setDraft] = useState(query);
  const lastScroll = useRef(0);
  const answered = useRef({ from: 1, size: 10 });
  const leaveTimer = useRef<ReturnType<typeof setTimeout>>();

  // A new session or query starts again at the first page (without a second request when it already is there).
  useEffect(() => setPaging((current) => (current.from === 1 && current.size === 10 ? current : { from: 1, size: 10 })), [uuid, query]);
  useEffect(() => setDraft(query), [query]);

  useEffect(() => {
    if (!member) return;
    let live = true;
    setLoading(true);
    setFailed(false);
    partnerSearchService
      .getAllResults({ session_uuid: uuid, query, from: paging.from, size: paging.size })
      .then((answer) => {
        if (!live) return;
        setCategories((loaded) => mergeCategories(loaded, answer ?? {}, paging.from));
        // The answer's paging is where the next page starts; it starts no request of its own.
        answered.current = {
          from: typeof answer?.from === 'number' ? answer.from : paging.from,
          size: typeof answer?.size === 'number' ? answer.size : paging.size,
        };
      })
      .catch(() => live && setFailed(true))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [member, uuid, query, paging]);

  if (!member) return <Navigate replace to="/app/search" />;

  const byTab = (key: PartnerTabKey) => categories.find((category) => category.category === PartnerSearchTabEnum[key]);
  const active = byTab(tab);
  const activeItems = active?.items ?? [];
  const firstPage = paging.from === 1;

  const hideBar = () => {
    if (!barShown) return;
    setBarLeaving(true);
    clearTimeout(leaveTimer.current);
    leaveTimer.current = setTimeout(() => {
      setBarShown(false);
      setBarLeaving(false);
    }, LOAD_MORE_LEAVE);
  };

  const onScroll = (event: React.UIEvent<HTMLDivElement>) => {
    const top = event.currentTarget.scrollTop;
    if (top > lastScroll.current) {
      clearTimeout(leaveTimer.current);
      setBarLeaving(false);
      setBarShown(true);
    } else if (top < lastScroll.current) hideBar();
    lastScroll.current = top;
  };

  const list = (key: PartnerTabKey) => {
    const items = byTab(key)?.items ?? [];
    let body: React.ReactNode;
    if (loading && firstPage) body = <Spin />;
    else if (failed) body = <p className="tsr-error">{t('partnerSearch.requestFailed')}</p>;
    else if (items.length === 0) body = <p className="tsr-empty">{t('partnerSearch.noData')}</p>;
    else body = items.map((item, index) => <LibrarySearchItemCard key={`${item.id}-${index}`} item={item} />);
    return (
      <div className="tsr-partner-list" data-testid={`partner-list-${key}`} onScroll={onScroll}>
        {body}
      </div>
    );
  };

  const showBar = barShown && !active?.ended && activeItems.length > 0;
  return (
    <main className="tsr-partner-result">
      <div className="tsr-partner-bar">
        <Input value={draft} onChange={(event) => setDraft(event.target.value)} onPressEnter={(event) => event.preventDefault()} />
        <Button type="primary" onClick={() => void start(draft, PartnerSearchTabEnum[tab])}>
          {t('partnerSearch.search')}
        </Button>
      </div>
      <Tabs
        activeKey={tab}
        onChange={(key) => {
          setTab(key as PartnerTabKey);
          setBarShown(false);
          setBarLeaving(false);
        }}
        items={PARTNER_TAB_KEYS.map((key) => ({
          key,
          label: (
            <span>
              {t(`partnerSearch.tabs.${key}`)} <Badge count={byTab(key)?.items.length ?? 0} showZero size="small" />
            </span>
          ),
          children: list(key),
        }))}
      />
      {showBar && (
        <div className={barLeaving ? 'tsr-load-more leaving' : 'tsr-load-more'}>
          {loading && !firstPage ? (
            <span>
              <LoadingOutlined /> {t('partnerSearch.loading')}
            </span>
          ) : (
            <Button type="link" onClick={() => setPaging({ from: answered.current.from + answered.current.size, size: answered.current.size })}>
              {t('partnerSearch.loadMore')} <ArrowDownOutlined />
            </Button>
          )}
          <small>{t('partnerSearch.loadedCount', { count: activeItems.length })}</small>
        </div>
      )}
    </main>
  );
}
