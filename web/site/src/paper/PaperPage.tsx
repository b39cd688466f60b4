'use client';
// The public read-only view of one paper, chosen by the query.
import { Alert, Breadcrumb, Button, Skeleton } from 'antd';
import { useSearchParams } from 'next/navigation';
import { Suspense, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getBrandConfig } from '@tessarka/common/brand';
import { Footer } from '@tessarka/common/header';
import {
  QuickReadAbstract,
  QuickReadActions,
  type QuickReadPaper,
  QuickReadReferenceTabs,
  quickReadService,
  QuickReadSummary,
  QuickReadTitle,
} from '@tessarka/common/paper';

import { SiteHeader } from '../components/SiteHeader';
import { paperErrorMessage, paperRequestFromQuery } from './paperParams';
import { PaperTools } from './PaperTools';
import '../site.css';

type PaperState = { status: 'loading' } | { status: 'ready'; paper: QuickReadPaper } | { status: 'failed'; message: string };

function PaperContent() {
  const { t } = useTranslation();
  const query = useSearchParams();
  const queryText = query?.toString() ?? '';
  const request = useMemo(() => paperRequestFromQuery(new URLSearchParams(queryText)), [queryText]);
  const [state, setState] = useState<PaperState>({ status: 'loading' });
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!request) return undefined;
    // The client's request takes no signal: leaving the page only stops its answer from showing.
    const controller = new AbortController();
    setState({ status: 'loading' });
    quickReadService
      .createQuickReadPage(request)
      .then((paper) => {
        if (!controller.signal.aborted) setState({ status: 'ready', paper: (paper ?? {}) as QuickReadPaper });
      })
      .catch((error: unknown) => {
        const message = paperErrorMessage(error, t);
        // An aborted request (the page moved on) shows nothing new.
        if (message === null || controller.signal.aborted) return;
        setState({ status: 'failed', message });
      });
    return () => controller.abort();
    // `t` only words the failure; a new language does not ask again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [request, attempt]);

  if (!request || state.status === 'loading') {
    return <Skeleton active className="paper-skeleton" paragraph={{ rows: 8 }} />;
  }
  if (state.status === 'failed') {
    return (
      <Alert
        type="error"
        showIcon
        className="paper-error"
        message={t('site.paper.errorTitle')}
        description={state.message}
        action={
          <Button size="small" onClick={() => setAttempt((n) => n + 1)}>
            {t('site.paper.retry')}
          </Button>
        }
      />
    );
  }
  const { paper } = state;
  return (
    <article className="paper-page">
      <Breadcrumb
        className="paper-breadcrumb"
        items={[
          { title: <a href="/app/search">{getBrandConfig().displayName}</a> },
          { title: t('site.paper.breadcrumbSearch') },
          { title: paper.title },
        ]}
      />
      <QuickReadTitle paper={paper} />
      <QuickReadSummary paper={paper} />
      <div className="paper-actions">
        <QuickReadActions paper={paper} />
        <PaperTools paper={paper} />
      </div>
      <QuickReadAbstract paper={paper} />
      <QuickReadReferenceTabs paper={paper} />
    </article>
  );
}

export function PaperPage() {
  return (
    <div className="site-page">
      <SiteHeader />
      <main className="site-main">
        <Suspense fallback={<Skeleton active className="paper-skeleton" paragraph={{ rows: 8 }} />}>
          <PaperContent />
        </Suspense>
      </main>
      <Footer />
    </div>
  );
}
