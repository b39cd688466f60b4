// The review as a Word document: the page copy with diagrams as images, styled for Word, converted
// by html-docx-js. Its bundle uses `with` statements, which strict modules refuse, so it is loaded
// as a classic script from this build's own files on first use.
import { saveAs } from 'file-saver';
import htmlDocxUrl from 'html-docx-js/dist/html-docx.js?url';

import { SURVEY_CLASSES, exportFileName, removeControls, type SurveyClassNames } from './exportTypes';
import { replaceMermaidSvgWithImg } from './svgImage';

const WORD_FONT = "'Segoe UI', 'Helvetica Neue', Arial, 'PingFang SC', 'Microsoft YaHei', sans-serif";

interface HtmlDocx {
  asBlob(html: string, options?: Record<string, unknown>): Blob;
}

let loading: Promise<HtmlDocx> | null = null;

function loadHtmlDocx(): Promise<HtmlDocx> {
  const win = window as unknown as { htmlDocx?: HtmlDocx };
  if (win.htmlDocx) return Promise.resolve(win.htmlDocx);
  loading ??= new Promise<HtmlDocx>((resolve, reject) => {
    const script = document.createElement('script');
    script.src = htmlDocxUrl;
    script.async = true;
    script.onload = () => (win.htmlDocx ? resolve(win.htmlDocx) : reject(new Error('html-docx-js did not load')));
    script.onerror = () => {
      loading = null;
      reject(new Error('html-docx-js did not load'));
    };
    document.head.appendChild(script);
  });
  return loading;
}

export function wordStyleSheet(c: SurveyClassNames, titleClassName: string): string {
  return `
@page { size: A4; margin: 2.54cm 3.18cm; }
body { font-family: ${WORD_FONT}; font-size: 12pt; line-height: 18pt; color: #23282F; margin: 0; padding: 0; max-width: 100%; word-wrap: break-word; overflow-wrap: break-word; }
h1, h2, h3, h4, h5, h6 { font-family: ${WORD_FONT}; font-weight: 700; color: #000; margin: 12pt 0 6pt; }
h1 { font-size: 18pt; } h2 { font-size: 14pt; } h3 { font-size: 12pt; }
p { margin: 4pt 0; line-height: 18pt; text-align: justify; }
a { color: #23282F; text-decoration: none; }
.${titleClassName} { color: #000000 !important; font-weight: 700 !important; font-size: 16pt !important; font-family: ${WORD_FONT} !important; margin-bottom: 12pt; padding: 0 20pt; }
.${c.surveyContent} { display: block; padding: 0 20pt; }
.${c.surveyContentWrap} { display: block; }
.${c.surveyContentItem} { margin-bottom: 12pt; }
.${c.surveyContentItemTitle}, .${c.referencesTitle} { font-weight: 700; font-size: 12pt; color: #23282F; margin-bottom: 6pt; margin-top: 12pt; font-family: ${WORD_FONT}; }
.${c.surveyContentSecondaryTitle} { font-size: 11pt !important; font-weight: 600; }
.${c.surveyContentItemContent} { color: #23282F; font-size: 12pt; font-family: ${WORD_FONT}; line-height: 18pt; }
.${c.surveyContentItemContent} h2 { font-size: 12pt; }
.${c.referenceItem} { display: block; margin-bottom: 4pt; color: #23282F; font-size: 10pt; line-height: 1.5; font-style: italic; text-decoration: none; }
.${c.referenceItem} a { color: #23282F; text-decoration: none; font-style: italic; }
#mermaid-container img { max-width: 80%; width: auto; }
img { max-width: 50%; }
table { border-collapse: collapse; width: 100%; margin: 8pt 0; }
th, td { border: 1px solid #ccc; padding: 4pt 8pt; text-align: left; font-size: 10pt; }
th { font-weight: 700; background: #f5f5f5; }`;
}

const escapeText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export interface ExportWordOptions {
  sourceDom: HTMLElement;
  realSourceDom: HTMLElement;
  titleClassName?: string;
  fileName?: string;
  classNames?: SurveyClassNames;
}

export async function buildWordHtml({
  sourceDom,
  realSourceDom,
  titleClassName = SURVEY_CLASSES.headerTitle,
  classNames = SURVEY_CLASSES,
}: ExportWordOptions): Promise<string> {
  const copy = sourceDom.cloneNode(true) as HTMLElement;
  removeControls(copy);
  await replaceMermaidSvgWithImg(copy, realSourceDom);
  for (const item of Array.from(copy.querySelectorAll(`.${classNames.referenceItem}`))) {
    const p = copy.ownerDocument.createElement('p');
    p.textContent = (item.textContent ?? '').trim();
    p.setAttribute(
      'style',
      `color:#23282F;text-decoration:none;font-style:italic;font-size:10pt;line-height:16pt;font-family:${WORD_FONT};margin:0 0 4pt 0;`,
    );
    item.replaceWith(p);
  }
  for (const title of Array.from(copy.querySelectorAll(`.${classNames.referencesTitle}, .${classNames.surveyContentItemTitle}`))) {
    title.setAttribute(
      'style',
      `font-weight:700;font-size:12pt;color:#23282F;font-family:${WORD_FONT};margin-bottom:6pt;margin-top:12pt;`,
    );
  }
  return `<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8"><title>${escapeText('survey')}</title><style>${wordStyleSheet(classNames, titleClassName)}</style></head><body>${copy.innerHTML}</body></html>`;
}

export async function exportWord(options: ExportWordOptions): Promise<void> {
  const html = await buildWordHtml(options);
  const htmlDocx = await loadHtmlDocx();
  const blob = htmlDocx.asBlob(html, {
    orientation: 'portrait',
    margins: { top: 1440, bottom: 1440, left: 1800, right: 1800 },
  });
  saveAs(blob, options.fileName ?? 'survey.docx');
}

export const wordFileName = (title: string) => exportFileName(title, 'docx');
