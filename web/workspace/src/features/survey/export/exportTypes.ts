// The export menu's items and the page class roles the exports look for.
export const ExportType = { PDF: 'PDF', WORD: 'WORD', MARKDOWN: 'MARKDOWN' } as const;
export type ExportTypeValue = (typeof ExportType)[keyof typeof ExportType];

export const EXPORT_ITEM_LIST = Object.values(ExportType).map((value) => ({ label: value, key: value }));

export const SURVEY_CLASSES = {
  surveyContent: 'survey-content',
  surveyContentWrap: 'survey-content-wrap',
  surveyContentItem: 'survey-content-item',
  surveyContentItemTitle: 'survey-content-item-title',
  surveyContentSecondaryTitle: 'survey-content-secondary-title',
  surveyContentItemContent: 'survey-content-item-content',
  references: 'references',
  referencesTitle: 'references-title',
  referenceItem: 'reference-item',
  referenceItemLink: 'reference-item-link',
  headerTitle: 'survey-header-title',
  headerLang: 'survey-header-lang',
  headerActions: 'survey-header-actions',
} as const;

export type SurveyClassNames = typeof SURVEY_CLASSES;

export const MENU_ID = 'surveyMenuWrapper';
export const MERMAID_CONTAINER_SELECTOR = '[id="mermaid-container"]';

/** The page's controls (language switch, export and share buttons): never part of an exported file. */
export function removeControls(copy: HTMLElement): void {
  copy.querySelector(`#${MENU_ID}`)?.remove();
  for (const element of Array.from(copy.querySelectorAll(`.${SURVEY_CLASSES.headerLang}, .${SURVEY_CLASSES.headerActions}`)))
    element.remove();
}

export const exportFileName = (title: string, extension: string) => `${title}-survey.${extension}`;

/** A failure an export reports in its own terms; the header shows its text. */
export class ExportFailure extends Error {
  constructor(readonly code: 'exportEmpty' | 'exportNothing') {
    super(code);
    this.name = 'ExportFailure';
  }
}
