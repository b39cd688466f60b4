// The project's papers, in the paper table's project mode.
import { Button, Spin } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { projectsService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { useSessionLoad } from '../../../entities/user';
import { SearchTable, type PaperRow } from '../../search';
import { listOf } from '../listOf';
import { PapersUploadModal } from './PapersUploadModal';

interface ProjectPaper {
  id: string;
  title?: string;
  authors?: string[] | string;
  publish_date?: string;
  source_url?: string;
  metadata?: { indexed?: boolean } | null;
  [key: string]: unknown;
}

export const PROJECT_TABLE_HIDDEN_COLUMNS_KEY = 'tsr_project_table_hidden_columns';

export function toPaperRow(item: ProjectPaper): PaperRow {
  const year = item.publish_date ? String(new Date(item.publish_date).getUTCFullYear()) : '';
  return {
    nodeId: item.id,
    node: {
      end: {
        data: {
          action: item.title ?? '',
          metadata: {
            ...item,
            url: `/app/library/files/${item.id}`,
            authors: Array.isArray(item.authors) ? item.authors.join(',') : (item.authors ?? ''),
            year: Number.isNaN(Number(year)) ? '' : year,
          },
        },
      },
    },
  };
}

/** Indexed papers open in the reader; others at their source when that is a web address. */
export function paperAddress(item: ProjectPaper): string | null {
  if (item.metadata?.indexed) return `/app/library/files/${encodeURIComponent(item.id)}`;
  const source = item.source_url;
  return typeof source === 'string' && /^https?:\/\//i.test(source) ? source : null;
}

export function Papers({ collectionId, onRows }: { collectionId: string; onRows?: (rows: PaperRow[]) => void }) {
  const { t } = useTranslation();
  const [uploadOpen, setUploadOpen] = useState(false);
  const papers = useSessionLoad(
    async () => listOf<ProjectPaper>(await projectsService.getPapersInProject(collectionId)),
    [collectionId],
    !!collectionId,
  );
  const items = papers.data ?? [];

  useEffect(() => {
    if (papers.data) onRows?.(papers.data.map(toPaperRow));
  }, [papers.data, onRows]);

  const open = (id: string) => {
    const item = items.find((candidate) => candidate.id === id);
    const address = item && paperAddress(item);
    if (address) window.open(address, '_blank', 'noopener');
  };

  return (
    <section className="tsr-project-papers">
      <Button onClick={() => setUploadOpen(true)}>{t('projects.uploadPdf')}</Button>
      <PapersUploadModal
        open={uploadOpen}
        collectionId={collectionId}
        onClose={() => setUploadOpen(false)}
        onUploaded={() => void papers.reload()}
      />
      <Spin spinning={papers.state === 'loading'}>
        {papers.state === 'failed' ? (
          <LoadFailed onRetry={papers.retry} />
        ) : papers.state === 'loading' && items.length === 0 ? (
          <div style={{ minHeight: 120 }} />
        ) : items.length === 0 ? (
          <p className="tsr-empty">{t('projects.noPapers')}</p>
        ) : (
          <SearchTable
            rows={items.map(toPaperRow)}
            sessionId={collectionId}
            mode="project"
            hiddenColumnsKey={PROJECT_TABLE_HIDDEN_COLUMNS_KEY}
            onTitleClick={(row) => open(row.nodeId)}
          />
        )}
      </Spin>
    </section>
  );
}
