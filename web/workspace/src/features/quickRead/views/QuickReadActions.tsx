import { Button, Space } from 'antd';
import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { isDesktopRuntime, openDesktopTab } from '@tessarka/common/desktop';
import { httpAddress, type QuickReadPaper } from '../paperRecord';

/**
 * The PDF button, else the source button; each opens its http(s) address in a new window, in the
 * desktop in a tab of the shell (the page usually sits in a pooled tab, where a link to a new
 * window opens nothing).
 */
export function QuickReadActions({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const pdf = httpAddress(paper.pdf_url);
  const source = pdf ? null : httpAddress(paper.url);
  const target = pdf ?? source;
  if (!target) return null;
  const open = (event: MouseEvent<HTMLElement>) => {
    // A click that the window-open bridge has already sent to a tab is not sent twice.
    if (!isDesktopRuntime() || event.isDefaultPrevented()) return;
    event.preventDefault();
    void openDesktopTab(target);
  };
  return (
    <Space className="quick-read-actions">
      <Button type="primary" href={target} target="_blank" rel="noopener noreferrer" onClick={open}>
        {pdf ? t('quickRead.openPdf') : t('quickRead.openSource')}
      </Button>
    </Space>
  );
}
