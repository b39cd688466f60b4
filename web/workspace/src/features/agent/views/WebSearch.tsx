// A web search step: the found pages by title (or the text of their HTML).
import { Button } from 'antd';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import type { SearchStreamEvent } from '../../../entities/chat';
import { MarkdownRenderer } from '../../../entities/markdown';
import { useCollapse } from '../hooks/useCollapse';
import { parseContent, webResultTitle } from '../stepContent';

export function WebSearch({ end }: { end: SearchStreamEvent }) {
  const { t } = useTranslation();
  const content = end.data?.content;
  const parsed = useMemo(() => parseContent(content), [content]);
  const titles = useMemo(() => (Array.isArray(parsed) ? parsed.map(webResultTitle) : []), [parsed]);
  const { displayTitles, shouldShowCollapseButton, isExpanded, toggleExpanded } = useCollapse(titles);
  if (content === undefined || content === null || content === '') return null;
  // Anything but a list (a fenced block, an object) is shown as text, never placed as an element.
  if (!Array.isArray(parsed)) {
    return (
      <div className="tsr-step-raw">
        <MarkdownRenderer content={content} />
      </div>
    );
  }
  return (
    <div className="tsr-step-list">
      {displayTitles.map((title, i) => (
        <div key={`${i}-${title}`} className="tsr-step-row">
          <span className="tsr-step-title">{title}</span>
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
