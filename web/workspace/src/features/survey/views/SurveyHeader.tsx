// The review page's header: title, review language, export and (search side) share.
import { DownOutlined } from '@ant-design/icons';
import { Button, Dropdown, message as toast } from 'antd';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Loading } from '../../../components/Loading';
import { ExportFailure, ExportType, EXPORT_ITEM_LIST, SURVEY_CLASSES, exportFileName, type ExportTypeValue } from '../export/exportTypes';
import { MENU_LANGUAGES } from '../surveyContent';

// The key of the export's notice.
const EXPORT_NOTICE = 'survey-export';

export interface SurveyHeaderProps {
  title?: string;
  loadingText: string;
  shareText?: string;
  currentLang: string;
  onLanguageChange: (lang: string) => void;
  sessionInfo?: unknown;
  onSessionInfoUpdate?: (info: unknown) => void;
  exportDomRef: React.RefObject<HTMLElement | null>;
  styles?: Record<string, string>;
  /** Search-side share; absent on library reviews. */
  onShare?: () => void;
  shareDisabled?: boolean;
  /** The review could not be loaded or stopped: a missing title is no longer on its way. */
  failed?: boolean;
}

export function SurveyHeader({
  title,
  loadingText,
  shareText,
  currentLang,
  onLanguageChange,
  exportDomRef,
  onShare,
  shareDisabled,
  failed = false,
}: SurveyHeaderProps) {
  const { t } = useTranslation();
  const [exportType, setExportType] = useState<ExportTypeValue>(ExportType.PDF);
  const lastShare = useRef(0);
  const label = MENU_LANGUAGES.find((item) => item.value === currentLang)?.label ?? 'English (EN)';

  const runExport = async (key: ExportTypeValue) => {
    setExportType(key);
    const page = exportDomRef.current;
    const name = (title ?? '').trim();
    // The file goes to the downloads folder without a dialog: say so, with its name. Every export
    // has one notice, which takes the place of an earlier export's that is still shown.
    const saved = (extension: string) =>
      void toast.success({ key: EXPORT_NOTICE, content: t('survey.exportSaved', { name: exportFileName(name, extension) }) });
    if (key === ExportType.MARKDOWN) {
      if (!page) return;
      const { exportMarkdown } = await import('../export/exportMarkdown');
      exportMarkdown(page, name);
      saved('md');
      return;
    }
    try {
      if (key === ExportType.PDF) {
        const { exportPdf } = await import('../export/exportPdf');
        await exportPdf(page, name);
        saved('pdf');
      } else {
        if (!page) throw new ExportFailure('exportEmpty');
        const copy = page.cloneNode(true) as HTMLElement;
        for (const element of Array.from(copy.querySelectorAll(`.${SURVEY_CLASSES.headerLang}`))) element.remove();
        const { exportWord, wordFileName } = await import('../export/exportWord');
        await exportWord({ sourceDom: copy, realSourceDom: page, fileName: wordFileName(name) });
        saved('docx');
      }
    } catch (error) {
      console.error(key === ExportType.PDF ? 'pdf export failed:' : 'word export failed:', error);
      const text = error instanceof ExportFailure ? t(`survey.${error.code}`) : error instanceof Error && error.message;
      void toast.error({ key: EXPORT_NOTICE, content: text || t('survey.exportFailedRetry') });
    }
  };

  const share = () => {
    const now = Date.now();
    if (now - lastShare.current < 500) return;
    lastShare.current = now;
    onShare?.();
  };

  return (
    <div className="survey-header">
      {title || !failed ? (
        <h1 className={SURVEY_CLASSES.headerTitle}>
          {title || (
            <>
              <Loading size={16} /> {loadingText}
            </>
          )}
        </h1>
      ) : (
        // No title will come: its place stays, so the actions keep to the right.
        <div className={SURVEY_CLASSES.headerTitle} />
      )}
      <div className="survey-header-actions">
        <Dropdown
          disabled={!title}
          menu={{
            items: MENU_LANGUAGES.map((item) => ({ key: item.value, label: item.label })),
            onClick: ({ key }) => onLanguageChange(key),
          }}
        >
          <Button className={SURVEY_CLASSES.headerLang} aria-label={t('survey.language')} disabled={!title}>
            {label} <DownOutlined aria-hidden="true" />
          </Button>
        </Dropdown>
        <Dropdown
          disabled={!title}
          menu={{ items: EXPORT_ITEM_LIST, onClick: ({ key }) => void runExport(key as ExportTypeValue) }}
        >
          <Button className="survey-header-export" aria-label={t('survey.export')} disabled={!title}>
            {exportType} <DownOutlined aria-hidden="true" />
          </Button>
        </Dropdown>
        {onShare && (
          <Button className="survey-header-share" disabled={!title || shareDisabled} onClick={share}>
            {shareText}
          </Button>
        )}
      </div>
    </div>
  );
}

export default SurveyHeader;
