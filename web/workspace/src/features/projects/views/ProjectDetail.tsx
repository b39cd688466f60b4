// "/app/project/:projectId": the project's Papers, Surveys and Experiments.
import { Spin, Tabs } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useParams, useSearchParams } from 'react-router-dom';

import { projectsService } from '../../../api/services';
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
  const [ids, setIds] = useState<Record<string, string>>({});
  const [loading, setLoading] = useState(false);
  const [paperRows, setPaperRows] = useState<PaperRow[]>([]);

  useEffect(() => {
    if (!projectId) return;
    let live = true;
    setLoading(true);
    projectsService
      .getDescendantsInProject(projectId)
      .then((answer) => live && setIds(subCollectionIds(answer)))
      .catch((error: unknown) => {
        console.error(error);
        if (live) setIds({});
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [projectId]);

  return (
    <main className="tsr-project-detail">
      <Link to="/app/projects">{t('projects.allProjects')}</Link>
      <h1>{query.get('t') ?? ''}</h1>
      <p>{query.get('d') ?? ''}</p>
      <Spin spinning={loading}>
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
      </Spin>
    </main>
  );
}

export function ProjectDetailPage() {
  return <ProjectDetail />;
}
