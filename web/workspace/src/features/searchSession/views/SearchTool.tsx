// The tools under a deep-search session's input: share, filter, sort, more results, issue report.
import {
  CalendarOutlined,
  EllipsisOutlined,
  FilterOutlined,
  FireOutlined,
  ShareAltOutlined,
  SortAscendingOutlined,
  StarOutlined,
} from '@ant-design/icons';
import { Badge, Button, Dropdown, Tooltip } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { MORE_MENU_GUIDE_STORAGE_KEY, storedKeyActions } from '../../../store/storedKeys';
import { throttle } from '../../../utils/throttle';
import {
  chatActions,
  chatSelectors,
  filterCountsOf,
  getFlatOnlyVerification,
  issueReport,
  shownVerifications,
  type SortKey,
  TaskStatus,
  verifiedCountsOf,
  type WithChat,
} from '../../../entities/chat';
import { agentCriteriaTexts } from '../sessionResults';
import { useSearchMessage } from '../../search';
import { sessionSelectors } from '../../../entities/session';
import { ShareLinkModal, useShareSearchSession } from '../../shared';
import { tasksSelectors, type TasksReads } from '../../tasks';
import { userSelectors } from '../../../entities/user';
import { SearchFilter } from '../../verifier';
import { ReportIssueModal } from './ReportIssueModal';

const GUIDE_MS = 3000;

export const sortMenu: Array<{ key: SortKey; label: string; icon: JSX.Element }> = [
  { key: 'general', label: 'search.sort.general', icon: <StarOutlined /> },
  { key: 'most-citations', label: 'search.sort.most-citations', icon: <FireOutlined /> },
  { key: 'newest', label: 'search.sort.newest', icon: <CalendarOutlined /> },
];

/** Whether the guide should show now; marks it seen. Storage failures show it anyway. */
function takeGuide(markSeen: () => void): boolean {
  try {
    if (window.localStorage.getItem(MORE_MENU_GUIDE_STORAGE_KEY) === '1') return false;
    markSeen();
    return true;
  } catch {
    return true;
  }
}

export function SearchTool() {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const rounds = useAppSelector(chatSelectors.getSearchOnlyVerificationRounds());
  const hasVerification = useAppSelector(chatSelectors.hasVerificationRounds());
  const isOwner = useAppSelector(sessionSelectors.isOwner);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const lastStart = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const sort = useAppSelector((state: WithChat) => state.chat.sort);
  const filters = useAppSelector((state: WithChat) => state.chat.filters);
  const criteria = useAppSelector((state: TasksReads) => tasksSelectors.getCurrentTask(state)?.criteria);
  const { searchMore } = useSearchMessage();
  const { handleShareClick, shareLoading, shareResult } = useShareSearchSession();

  const [reportOpen, setReportOpen] = useState(false);
  const [shareOpen, setShareOpen] = useState(false);
  const [guide, setGuide] = useState(false);
  const guideTimer = useRef<ReturnType<typeof setTimeout>>();

  const completed = taskStatus === TaskStatus.COMPLETED;
  const shareEnabled = completed && hasVerification;
  const moreEnabled = completed && isOwner;

  const verified = useMemo(
    () => rounds.flatMap((round) => getFlatOnlyVerification(round.rootNode).filter((node) => node.end)),
    [rounds],
  );
  const years = useMemo(() => {
    const found = new Set<number>();
    for (const node of verified) {
      const year = Number((node.end?.data?.metadata as { year?: unknown } | undefined)?.year);
      if (Number.isInteger(year) && year > 0) found.add(year);
    }
    return [...found].sort((a, b) => b - a);
  }, [verified]);
  const criteriaTexts = useMemo(() => agentCriteriaTexts(criteria ?? []), [criteria]);
  // The badge counts the results that pass the current filters, as the list shows them.
  const passing = useMemo(
    () => shownVerifications(rounds, sort, filters).reduce((sum, list) => sum + list.length, 0),
    [rounds, sort, filters],
  );

  const filterCounts = useMemo(() => filterCountsOf(rounds), [rounds]);
  // Once papers are verified the badge stays, and reads 0 when the filters hide them all.
  const anyVerified = useMemo(() => verifiedCountsOf(rounds).some((count) => count > 0), [rounds]);

  const latest = useRef({ sessionId, rootId: lastStart?.run_id ?? '' });
  latest.current = { sessionId, rootId: lastStart?.run_id ?? '' };

  const share = useMemo(
    () =>
      throttle(
        () => {
          setShareOpen(true);
          void handleShareClick();
        },
        500,
        { trailing: false },
      ),
    [handleShareClick],
  );
  const more = useMemo(() => throttle(() => void searchMore(), 5000, { trailing: false }), [searchMore]);
  const report = useMemo(
    () =>
      throttle(
        () => {
          const { sessionId: id, rootId } = latest.current;
          void dispatch(issueReport({ session_id: id ?? '', root_id: rootId }))
            .unwrap()
            .catch((error: unknown) => console.error(error));
        },
        5000,
        { trailing: false },
      ),
    [dispatch],
  );
  useEffect(() => () => [share, more, report].forEach((fn) => fn.cancel()), [share, more, report]);

  useEffect(() => {
    if (!takeGuide(() => dispatch(storedKeyActions.moreMenuGuideSeen()))) return undefined;
    setGuide(true);
    guideTimer.current = setTimeout(() => setGuide(false), GUIDE_MS);
    return () => clearTimeout(guideTimer.current);
  }, [dispatch]);

  const shareTooltip = signedIn ? (shareEnabled ? undefined : t('share.tooltip.searching')) : t('share.tooltip.unregisteredLogin');

  return (
    <div className="tsr-search-tool" role="toolbar">
      <Tooltip title={shareTooltip}>
        <Button
          type="text"
          aria-label={t('search.aria.share')}
          icon={<ShareAltOutlined />}
          disabled={!shareEnabled}
          onClick={() => {
            if (shareEnabled && isOwner) share();
          }}
        />
      </Tooltip>
      <SearchFilter
        years={years}
        criteria={criteriaTexts}
        initialState={filters}
        filterCounts={filterCounts}
        onApplyFilter={(selection) => dispatch(chatActions.setFilters(selection))}
      >
        {/* A count of papers, not an alert: neutral, so it does not read as "one filter is on". */}
        <Badge count={passing} showZero={anyVerified} overflowCount={9999} size="small" color="#98a2b3">
          <Button type="text" aria-label={t('search.aria.filter')} icon={<FilterOutlined />} />
        </Badge>
      </SearchFilter>
      <Dropdown
        trigger={['click']}
        menu={{
          selectable: true,
          selectedKeys: [sort],
          items: sortMenu.map((item) => ({ key: item.key, icon: item.icon, label: t(item.label) })),
          onClick: ({ key }) => dispatch(chatActions.setSort(key as SortKey)),
        }}
      >
        <Button type="text" aria-label={t('search.aria.sort')} icon={<SortAscendingOutlined />} />
      </Dropdown>
      <Tooltip open={guide} title={t('search.searchInputTool.moreMenuGuide')} placement="bottom">
        <Dropdown
          trigger={['click']}
          menu={{
            items: [
              { key: 'more', label: t('search.searchInputTool.searchMore'), disabled: !moreEnabled },
              { key: 'report', label: t('search.searchInputTool.issueReport'), disabled: !moreEnabled },
            ],
            onClick: ({ key }) => (key === 'more' ? more() : setReportOpen(true)),
          }}
        >
          <Button
            type="text"
            aria-label={t('search.aria.more')}
            icon={<EllipsisOutlined />}
            onClick={() => {
              clearTimeout(guideTimer.current);
              setGuide(false);
            }}
          />
        </Dropdown>
      </Tooltip>
      <ReportIssueModal
        open={reportOpen}
        onCancel={() => setReportOpen(false)}
        onOk={() => {
          setReportOpen(false);
          report();
        }}
      />
      <ShareLinkModal currentLang={i18n.language} open={shareOpen && (shareLoading || !!shareResult)} onClose={() => setShareOpen(false)} />
    </div>
  );
}
