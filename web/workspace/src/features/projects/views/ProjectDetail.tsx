// "/app/project/:projectId": the project's Papers, Surveys and Experiments.
import { Spin, Tabs } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useParams, useSearchParams } from 'react-router-dom';

import { projectsService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { useSessionLoad } from '../../../entities/user';
import type { PaperRow } from '../../search/views/SearchTable';
import { listOf } from '../listOf';
import { Experiments } from './Experiments';
import { Papers } from './Papers';
import { Surveys } from './Surveys';

/** Sub-collection names to their ids. */
export function subCollectionIds(answer: unknown): Record<string, string> {
  const ids: Record<string, string> = {};
  for (const node of listOf<{ id: string; name: string }>(answer)) {
    if (node && typeof node.name === 'string') ids[node.name] = node.id;
  }
  return ids;
}

export function ProjectDetail() {
  const { t } = useTranslation();
  const { projectId = '' } = useParams();
  const [query] = useSearchParams();
  const [paperRows, setPaperRows] = useState<PaperRow[]>([]);
  // Without its sub-collections the tabs could only say "nothing yet": a failed load says so instead.
  const descendants = useSessionLoad(
    async () => subCollectionIds(await projectsService.getDescendantsInProject(projectId)),
    [projectId],
    !!projectId,
  );
  const ids = descendants.data ?? {};

  return (
    <main className="tsr-project-detail">
      <Link to="/app/projects">{t('projects.allProjects')}</Link>
      <h1>{query.get('t') ?? ''}</h1>
      <p>{query.get('d') ?? ''}</p>
      {descendants.state === 'failed' ? (
        <LoadFailed onRetry={descendants.retry} />
      ) : (
        <Spin spinning={descendants.state === 'loading'}>
          {descendants.state !== 'loaded' ? (
            <div style={{ minHeight: 160 }} />
          ) : (
            <Tabs
              defaultActiveKey="Papers"
              items={[
                { key: 'Papers', label: t('projects.papers'), children: <Papers collectionId={ids.Papers ?? ''} onRows={setPaperRows} /> },
                { key: 'Surveys', label: t('projects.surveys'), children: <Surveys collectionId={ids.Surveys ?? ''} paperRows={paperRows} /> },
                {
                  key: 'Experiments',
                  label: t('projects.experiments'),
                  children: <Experiments collectionId={ids.Experiments ?? ''} projectId={projectId} />,
                },
              ]}
            />
          )}
        </Spin>
      )}
    </main>
  );
}

export function ProjectDetailPage() {
  return <ProjectDetail />;
}
