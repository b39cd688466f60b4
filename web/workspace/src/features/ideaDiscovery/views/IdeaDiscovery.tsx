// "/app/agents/idea-discovery[/:workflowId]": describe a research problem, wait for the plan,
// then hand it to the reproduction agent.
import { ArrowLeftOutlined, LoadingOutlined } from '@ant-design/icons';
import { Button, Progress, Spin, Tag, message } from 'antd';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { LoginLayout, signInLogto, userSelectors } from '../../../entities/user';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { lastSearchActions } from '../../../entities/quickSearch';
import { listOf } from '../../projects';
import { MarkdownText } from '../../../entities/markdown';
import { createWorkflow, getWorkflowHistory } from '../discoveryThunks';
import { composeUserPrompt, newProgressEntry, planTitle, type IdeaFormValues } from '../ideaDiscovery';
import { useIdeaWorkflow } from '../hooks/useIdeaWorkflow';
import { IdeaDiscoveryForm } from './IdeaDiscoveryForm';
import { IdeaHistory, type IdeaHistoryEntry } from './IdeaHistory';
import type { ReferenceFile } from './ReferenceUpload';
import { claimFailure, failureText } from '../../../lib/failure';
import { createdId } from '../../../utils/createdId';

export const IDEA_ROUTE = '/app/agents/idea-discovery';

export function IdeaDiscovery() {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { workflowId } = useParams();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const [values, setValues] = useState<IdeaFormValues>({});
  const [files, setFiles] = useState<ReferenceFile[]>([]);
  const [creating, setCreating] = useState(false);
  const [history, setHistory] = useState<IdeaHistoryEntry[]>([]);
  const [redirecting, setRedirecting] = useState(false);
  const followed = useIdeaWorkflow(registered ? workflowId : undefined);
  const userPrompt = useMemo(() => composeUserPrompt(values, i18n.language), [values, i18n.language]);

  const loadHistory = useCallback(async () => {
    const action = await dispatch(getWorkflowHistory({ page: 1, pageSize: 100, type: 'idea_discovery' }));
    if (getWorkflowHistory.fulfilled.match(action)) setHistory(listOf<IdeaHistoryEntry>(action.payload, 'data'));
  }, [dispatch]);

  useEffect(() => {
    if (registered && !workflowId) void loadHistory();
  }, [registered, workflowId, loadHistory]);

  if (!registered) {
    return (
      <main className="tsr-idea-discovery">
        <LoginLayout text={t('ideaDiscovery.needLogin')} />
        <Button
          type="primary"
          onClick={() => {
            dispatch(lastSearchActions.forgotten());
            setRedirecting(true);
            signInLogto();
          }}
        >
          {t('ideaDiscovery.signIn')}
        </Button>
        {redirecting && <div className="tsr-redirect-overlay">{t('ideaDiscovery.redirecting')}</div>}
      </main>
    );
  }

  const ready = !!values.researchTitle?.trim() && !!values.problemDefinition?.trim();

  const generate = async () => {
    if (!ready) return;
    setCreating(true);
    const uploaded = files.filter((file) => file.status === 'done' && file.url);
    const action = await dispatch(
      createWorkflow({
        ...values,
        userPrompt,
        documentUrls: uploaded.map((file) => file.url),
        type: 'idea_discovery',
        quorinrsJobIds: uploaded.map((file) => ({ url: file.url, jobId: file.jobId })),
      }),
    );
    setCreating(false);
    if (!createWorkflow.fulfilled.match(action)) {
      // The form stays as it was, so the user can try again.
      void message.error(action.payload ? failureText(t, claimFailure(action.payload)) : t('failures.createWorkflowFailed'));
      return;
    }
    // An answer without the workflow's id made nothing to open: told as a failed create.
    const id = createdId(action.payload?.workflowId);
    if (!id) {
      void message.error(t('failures.createWorkflowFailed'));
      return;
    }
    dispatch(storedKeyActions.ideaProgress({ id, entry: newProgressEntry(Date.now()) }));
    navigate(`${IDEA_ROUTE}/${encodeURIComponent(id)}`, { replace: true });
  };

  const back = () => {
    setValues({});
    setFiles([]);
    navigate(IDEA_ROUTE);
  };

  const heading = (
    <header className="tsr-idea-heading">
      {workflowId && <Button type="text" icon={<ArrowLeftOutlined />} aria-label={t('ideaDiscovery.back')} onClick={back} />}
      <h1>{t('ideaDiscovery.title')}</h1>
      <p>{t('ideaDiscovery.description')}</p>
      <Tag>{t('ideaDiscovery.chipTime')}</Tag>
      <Tag>{t('ideaDiscovery.chipPdf')}</Tag>
    </header>
  );

  if (creating) {
    return (
      <main className="tsr-idea-discovery">
        {heading}
        <WaitingCard progress={0} />
      </main>
    );
  }

  if (workflowId) {
    const plan = followed.result?.plan ?? '';
    return (
      <main className="tsr-idea-discovery">
        {heading}
        {followed.failed ? (
          <div className="tsr-idea-failed">
            <LoadFailed text={t('ideaDiscovery.loadFailed')} onRetry={followed.retry} />
          </div>
        ) : followed.loading ? (
          <div className="tsr-idea-loading" aria-busy="true">
            <Spin />
          </div>
        ) : (
          followed.waiting && followed.progress < 100 && <WaitingCard progress={followed.progress} />
        )}
        {followed.progress >= 100 && followed.result && (
          <section className="tsr-idea-result">
            <MarkdownText text={plan} />
            <Button type="primary" onClick={() => navigate('/app/tavrix', { replace: true, state: { title: planTitle(plan), userPrompt: plan } })}>
              {t('ideaDiscovery.implement')}
            </Button>
          </section>
        )}
      </main>
    );
  }

  return (
    <main className="tsr-idea-discovery">
      {heading}
      <IdeaDiscoveryForm values={values} files={files} onValues={setValues} onFiles={setFiles} />
      <IdeaHistory entries={history} onReload={() => void loadHistory()} />
      <footer className="tsr-idea-bar">
        <span>{t('ideaDiscovery.tip')}</span>
        <Button
          onClick={() => {
            setValues({});
            setFiles([]);
          }}
        >
          {t('ideaDiscovery.reset')}
        </Button>
        <Button type="primary" disabled={!ready} onClick={() => void generate()}>
          {t('ideaDiscovery.generate')}
        </Button>
      </footer>
    </main>
  );
}

function WaitingCard({ progress }: { progress: number }) {
  const { t } = useTranslation();
  return (
    <section className="tsr-idea-waiting" aria-busy="true">
      <LoadingOutlined aria-hidden="true" />
      <strong>{t('ideaDiscovery.waiting.title')}</strong>
      <p>{t('ideaDiscovery.waiting.desc')}</p>
      <Progress percent={progress} showInfo={false} strokeColor="#6b9cff" trailColor="#e8edf5" />
    </section>
  );
}
