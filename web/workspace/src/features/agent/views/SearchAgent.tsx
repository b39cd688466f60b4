// A library search step: the found documents by title with their best score.
import { FilePdfOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import type { SearchStreamEvent } from '../../../entities/chat';
import { MarkdownRenderer } from '../../../entities/markdown';
import { useCollapse } from '../hooks/useCollapse';
import { formatScore, groupChunksByTitle, parseContent } from '../stepContent';

export function SearchAgent({ end }: { end: SearchStreamEvent }) {
  const { t } = useTranslation();
  const content = end.data?.content;
  const parsed = useMemo(() => parseContent(content) as { search_kb?: unknown } | undefined, [content]);
  const groups = useMemo(
    () => (Array.isArray(parsed?.search_kb) ? groupChunksByTitle(parsed.search_kb) : []),
    [parsed],
  );
  const { isEmpty, displayTitles, shouldShowCollapseButton, isExpanded, toggleExpanded } = useCollapse(groups);
  if (parsed === undefined || parsed === null) return <MarkdownRenderer content={content} />;
  if (isEmpty) return <div className="tsr-step-empty">{t('common.noData')}</div>;
  return (
    <div className="tsr-step-list">
      {displayTitles.map((group) => (
        <div key={group.title} className="tsr-step-row">
          <FilePdfOutlined aria-hidden="true" />
          <span className="tsr-step-title">{group.title}</span>
          <span className="tsr-step-score">{formatScore(group.score)}</span>
        </div>
      ))}
      {shouldShowCollapseButton && (
        <Button type="link" size="small" onClick={toggleExpanded}>
          {isExpanded ? t('common.collapse') : t('common.expand')}
        </Button>
      )}
    </div>
  );
}
