// The narrow window's search tools: search more, and report an issue with the session.
import { PlusCircleOutlined, WarningOutlined } from '@ant-design/icons';
import { Drawer } from 'antd';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { chatSelectors, issueReport, TaskStatus } from '../../entities/chat';
import { ReportIssueModal, useSearchMessage } from '../../app/narrowSearchTools';
import { userSelectors } from '../../entities/user';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { throttleFirst } from './throttleFirst';

export interface NarrowSearchToolsProps {
  open: boolean;
  onClose: () => void;
}

export function NarrowSearchTools({ open, onClose }: NarrowSearchToolsProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { uuid } = useParams();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  // The open session's state, as the wide toolbar reads it.
  const taskCompleted = useAppSelector(chatSelectors.getTaskStatus) === TaskStatus.COMPLETED;
  const rootRunId = useAppSelector(chatSelectors.getCurrentMxAgentStart)?.run_id;
  const { searchMore: onSearchMore } = useSearchMessage();
  const [reporting, setReporting] = useState(false);
  const moreEnabled = taskCompleted && registered;

  const searchMore = useMemo(
    () =>
      throttleFirst(() => {
        void onSearchMore();
        onClose();
      }, 5000),
    [onSearchMore, onClose],
  );
  const confirmReport = useMemo(
    () =>
      throttleFirst(() => {
        dispatch(issueReport({ session_id: uuid ?? '', root_id: rootRunId ?? '' }))
          .unwrap()
          .catch((error: unknown) => console.error(error));
        setReporting(false);
        onClose();
      }, 5000),
    [dispatch, uuid, rootRunId, onClose],
  );

  return (
    <>
      <Drawer open={open} onClose={onClose} placement="bottom" height="auto" title={null} closable={false}>
        <button
          type="button"
          className="search-tool-item"
          aria-disabled={!moreEnabled}
          onClick={() => moreEnabled && searchMore()}
        >
          <PlusCircleOutlined aria-hidden /> {t('search.searchInputTool.searchMore')}
        </button>
        <button
          type="button"
          className="search-tool-item"
          aria-disabled={!taskCompleted}
          onClick={() => taskCompleted && uuid && setReporting(true)}
        >
          <WarningOutlined aria-hidden /> {t('search.searchInputTool.issueReport')}
        </button>
      </Drawer>
      <ReportIssueModal open={reporting} onOk={confirmReport} onCancel={() => setReporting(false)} />
    </>
  );
}

export default NarrowSearchTools;
