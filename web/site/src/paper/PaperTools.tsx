'use client';
// The paper's tools beside its PDF or source button: the citation formats and the count of citing papers.
import { Button, Space } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { CiteModal, type CitePaper, type QuickReadPaper } from '@tessarka/common/paper';

/** What the citation request names: the paper's id (its `paper_id`, else its record id), source and title. */
export function citeRequestOf(paper: QuickReadPaper): CitePaper | null {
  const id = paper.paper_id ?? paper.id;
  if (id === undefined || id === null || String(id) === '') return null;
  return { paperId: String(id), source: paper.source, title: paper.title };
}

export function PaperTools({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const [citing, setCiting] = useState(false);
  const cite = citeRequestOf(paper);
  const citedBy = typeof paper.citation_count === 'number' && paper.citation_count > 0 ? paper.citation_count : 0;
  return (
    <Space className="paper-tools">
      {/* Without an id there is nothing to ask citation formats for. */}
      {cite && <Button onClick={() => setCiting(true)}>{t('search.searchTool.cite')}</Button>}
      {/* The count has no action of its own: the citations tab below lists the papers. */}
      <span className="paper-tool-inactive">{t('search.searchTool.citedBy', { count: citedBy })}</span>
      <CiteModal open={citing} paper={cite} onClose={() => setCiting(false)} />
    </Space>
  );
}
