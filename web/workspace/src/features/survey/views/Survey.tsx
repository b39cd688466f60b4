// The literature review page: starts or replays the review's run, then shows the abstract and
// introduction, the mind map, the numbered sections, the summary, the references and the outline.
import { Alert, Button, Spin } from 'antd';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';
import { useNarrow } from '@tessarka/common/narrow';

import { LoadFailed } from '../../../components/LoadFailed';
import { NarrowNavigationButton } from '../../../components/NarrowNavigationButton';
import { ReferModal } from './ReferModal';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { TaskStatus } from '../../../entities/chat';
import { sharedSlice, ShareLinkModal, type WithShared } from '../../shared';
import { userSelectors } from '../../../entities/user';
import { useSurveySession } from '../hooks/useSurveySession';
import { Menu } from './Menu';
import { SurveyArticle } from './SurveyArticle';
import { SurveyHeader } from './SurveyHeader';
import './survey.css';

export function Survey() {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  if (!registered) return null;
  return (
    <>
      <LibraryNarrowBar />
      <SurveyPage />
    </>
  );
}

// A narrow window shows no header on the library's pages: a review of the library brings its own
// way to the navigation, above the page and so outside the part that is exported.
function LibraryNarrowBar() {
  const narrow = useNarrow();
  const library = useLocation().pathname.includes('/app/library/survey');
  if (!narrow || !library) return null;
  return (
    <div className="tsr-narrow-library__bar survey-narrow-bar">
      <NarrowNavigationButton />
    </div>
  );
}

function SurveyPage() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { shareLoading, shareResult } = useAppSelector((state: WithShared) => state.shared);
  const session = useSurveySession();
  const { lang, status, content, progress, interrupted, library } = session;
  const { outline, body, tree, records, taxonomy } = content;
  const pageRef = useRef<HTMLDivElement>(null);
  const showMask = body.length === 0 && tree.length === 0 && outline.length === 0;

  return (
    <div className="survey-page">
      <div className="survey-main" ref={pageRef}>
        <SurveyHeader
          title={taxonomy?.taxonomy_tree?.title ?? ''}
          loadingText={t('survey.loading')}
          shareText={t('survey.share')}
          currentLang={lang}
          onLanguageChange={(next) => void session.changeLanguage(next)}
          exportDomRef={pageRef}
          onShare={library ? undefined : () => void session.share()}
          shareDisabled={status === TaskStatus.IN_PROGRESS}
          failed={session.runsFailed || interrupted}
          sessionInfo={session.sessionInfo}
          onSessionInfoUpdate={(info) => session.setSessionInfo(info as Record<string, unknown>)}
        />
        {interrupted && (
          <Alert
            className="survey-interrupted"
            type="warning"
            showIcon
            role="status"
            message={t('survey.interrupted')}
            action={<Button onClick={session.retry}>{t('survey.retry')}</Button>}
          />
        )}
        {showMask && session.runsFailed ? (
          <LoadFailed onRetry={session.retry} />
        ) : showMask && interrupted ? null : showMask && session.runsLooking ? (
          // Which run to show is not known yet: loading, with no progress of an analysis not begun.
          <div className="survey-looking" aria-busy="true">
            <Spin />
          </div>
        ) : showMask ? (
          <div className="survey-mask" role="status">
            <Spin />
            <span>
              {t('survey.analyzing')} ({Math.ceil(progress)}%)
            </span>
          </div>
        ) : records.length > 0 || taxonomy ? (
          <SurveyArticle
            lang={lang}
            outline={outline}
            body={body}
            tree={tree}
            taxonomy={taxonomy}
            references={content.references}
            sectionText={content.sectionText}
            settled={content.done || interrupted}
            growing={status === TaskStatus.IN_PROGRESS && progress >= 100}
            onCitation={session.openReference}
          />
        ) : (
          <Spin />
        )}
      </div>
      <Menu menuList={outline} currentLang={lang} failed={session.runsFailed || interrupted} />
      <ReferModal open={session.refer.visible} paper={session.refer.paper as never} onCancel={session.closeRefer} />
      <ShareLinkModal
        currentLang={lang}
        open={shareLoading || !!shareResult}
        onClose={() => dispatch(sharedSlice.actions.clearShareResult())}
      />
    </div>
  );
}

export default Survey;
