// The project's literature surveys, and generating a new one from the project's papers.
import { DeleteOutlined } from '@ant-design/icons';
import { Button, Spin, message } from 'antd';
import dayjs from '../../../dates';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { librarySurveyService, projectsService, sessionService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import type { PaperRow } from '../../search';
import { useSessionLoad } from '../../../entities/user';
import { listOf } from '../listOf';

export interface SurveyRecord {
  id: string;
  session_title?: string;
  survey_session_id: string;
  item_ids?: string[];
  created_at?: string;
}

export const NO_PAPERS_CODE = 4003002;

/** Whether a stream error's JSON message carries the "no papers" code. */
export function isNoPapersError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  try {
    const parsed = JSON.parse(text) as { code?: number; error?: { code?: number } };
    return parsed?.code === NO_PAPERS_CODE || parsed?.error?.code === NO_PAPERS_CODE;
  } catch {
    return false;
  }
}

export function Surveys({ collectionId, paperRows }: { collectionId: string; paperRows: PaperRow[] }) {
  const { t, i18n } = useTranslation();
  const list = useSessionLoad(
    async () => listOf<SurveyRecord>(await projectsService.projectGetSurveys(collectionId, 1, 100)),
    [collectionId],
    !!collectionId,
  );
  const surveys = list.data ?? [];
  const load = list.reload;
  const [generating, setGenerating] = useState(false);
  // Cards whose delete is under way: a second click on one sends nothing more.
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(new Set());
  const deletingNow = useRef(new Set<string>());

  const generate = async () => {
    setGenerating(true);
    try {
      const session = (await sessionService.createChat({ category: 'survey' })) as { uuid?: string } | null;
      if (!session?.uuid) return;
      await librarySurveyService.surveyCompletion(
        {
          item_ids: paperRows.map((row) => row.nodeId),
          lang: i18n.language,
          survey_session_id: session.uuid,
          taxonomy_only: false,
          collection_id: collectionId,
        },
        {
          onEvent: (line) => {
            if ((line.kind !== 'record' && line.kind !== 'history') || !line.payload.startsWith('{')) return;
            const event = line.record as { event?: string; name?: string };
            if (event.event === 'onAgentEnd' && event.name === 'survey_agent') {
              void load();
              setGenerating(false);
            }
          },
          onError: (error) => {
            if (isNoPapersError(error)) void message.error(t('projects.noPapersForSurvey'));
          },
        },
      );
    } catch (error) {
      if (isNoPapersError(error)) void message.error(t('projects.noPapersForSurvey'));
      else console.error(error);
    } finally {
      setGenerating(false);
    }
  };

  const remove = async (survey: SurveyRecord) => {
    if (deletingNow.current.has(survey.id)) return;
    deletingNow.current.add(survey.id);
    setDeleting(new Set(deletingNow.current));
    try {
      await projectsService.projectDeleteSurvey(survey.id);
      await load();
    } catch (error) {
      console.error(error);
    } finally {
      deletingNow.current.delete(survey.id);
      setDeleting(new Set(deletingNow.current));
    }
  };

  return (
    <section className="tsr-project-surveys">
      <div className="tsr-tab-actions">
        <Button type="primary" loading={generating} onClick={() => void generate()}>
          {t('projects.createSurveys')}
        </Button>
      </div>
      <Spin spinning={list.state === 'loading'}>
        {list.state === 'failed' ? (
          <LoadFailed onRetry={list.retry} />
        ) : list.state === 'loading' && surveys.length === 0 ? (
          <div style={{ minHeight: 120 }} />
        ) : surveys.length === 0 ? (
          <p className="tsr-empty">{t('projects.noSurveys')}</p>
        ) : (
          surveys.map((survey) => (
            <article
              key={survey.id}
              className="tsr-survey-card"
              role="link"
              tabIndex={0}
              onClick={() => window.open(`/app/library/survey/${encodeURIComponent(survey.survey_session_id)}`, '_blank')}
            >
              <h4>{survey.session_title}</h4>
              <span>{t('projects.citedPapers', { count: survey.item_ids?.length ?? 0 })}</span>
              <span>{survey.created_at ? dayjs(survey.created_at).format('YYYY-MM-DD') : ''}</span>
              <Button
                type="text"
                icon={<DeleteOutlined />}
                loading={deleting.has(survey.id)}
                aria-busy={deleting.has(survey.id) || undefined}
                aria-label={t('projects.deleteSurvey')}
                onClick={(event) => {
                  event.stopPropagation();
                  void remove(survey);
                }}
              />
            </article>
          ))
        )}
      </Spin>
    </section>
  );
}
