// The review as an A4 PDF: sections read from the page, text drawn on canvases as images (so every
// script renders with the system's fonts) and placed page by page; pdf-lib loads on first use.
import { saveAs } from 'file-saver';

import { ExportFailure, MENU_ID, MERMAID_CONTAINER_SELECTOR, SURVEY_CLASSES as C, exportFileName } from './exportTypes';
import { A4, PX_TO_PT, fitImage, pageGeometry, pdfStyleConfig, placeBox, placeLines, type PdfStyleConfig } from './pdfLayout';
import { svgToPngDataUrl } from './svgImage';
import { EXPORT_FONT_FAMILY, wrapTextByCanvasMeasure, wrapTextByTokenMeasure } from './wrap';

export interface PdfReference {
  id: string;
  title: string;
}

export interface PdfSection {
  title: string;
  paragraphs: string[];
  images: string[];
  references: PdfReference[];
}

const textOf = (element: Element | null | undefined) => (element?.textContent ?? '').trim();

const isRole = (element: Element, role: string) =>
  element.classList.contains(role) || (element.getAttribute('class') ?? '').split(/\s+/).includes(role);

/** The page's sections: title, paragraphs (or references) and diagram images; duplicates once. */
export async function collectPdfSections(
  page: HTMLElement,
  toImage: (svg: SVGSVGElement) => Promise<string> = svgToPngDataUrl,
): Promise<PdfSection[]> {
  const copy = page.cloneNode(true) as HTMLElement;
  copy.querySelector(`#${MENU_ID}`)?.remove();
  const pick = (root: HTMLElement) =>
    Array.from(root.querySelectorAll<HTMLElement>(`.${C.surveyContentItem}`)).filter(
      (element) => !isRole(element, C.surveyContentItemTitle) && !isRole(element, C.surveyContentItemContent),
    );
  const live = pick(page);
  const copies = pick(copy);
  const sections: PdfSection[] = [];
  const seen = new Set<string>();
  for (let i = 0; i < copies.length; i += 1) {
    const element = copies[i];
    const images: string[] = [];
    for (const svg of Array.from(live[i]?.querySelectorAll<SVGSVGElement>(`${MERMAID_CONTAINER_SELECTOR} svg`) ?? [])) {
      try {
        images.push(await toImage(svg));
      } catch (error) {
        console.error('mermaid svg render failed:', error);
      }
    }
    for (const container of Array.from(element.querySelectorAll(MERMAID_CONTAINER_SELECTOR))) container.remove();
    const title = textOf(element.querySelector(`.${C.surveyContentItemTitle}, .${C.referencesTitle}, h1, h2, h3, h4, h5, h6`));
    const references: PdfReference[] = [];
    for (const item of Array.from(element.querySelectorAll('[class*="reference-item"]'))) {
      if ((item.getAttribute('class') ?? '').includes(C.referenceItemLink)) continue;
      const id = textOf(item.querySelector(`.${C.referenceItemLink}`));
      let text = textOf(item);
      if (id && text.startsWith(id)) text = text.slice(id.length).trim();
      if (id || text) references.push({ id, title: text });
    }
    let paragraphs: string[] = [];
    if (references.length === 0) {
      const content = element.querySelector(`.${C.surveyContentItemContent}`) ?? element;
      const source = content === element ? (element as HTMLElement) : (content as HTMLElement);
      paragraphs = blockText(source)
        .split('\n')
        .map((line) => line.trim())
        .filter(Boolean);
      if (content === element && title) paragraphs = paragraphs.filter((line, n) => !(n === 0 && line === title));
    }
    if (!title && paragraphs.length === 0 && images.length === 0 && references.length === 0) continue;
    const key = JSON.stringify([title, paragraphs, images.map((image) => image.slice(0, 64)), references]);
    if (seen.has(key)) continue;
    seen.add(key);
    sections.push({ title, paragraphs, images, references });
  }
  return sections;
}

/** The element's text with a line break after each block element (jsdom and copies have no layout). */
function blockText(element: HTMLElement): string {
  const parts: string[] = [];
  const walk = (node: Node) => {
    if (node.nodeType === 3) {
      parts.push((node as Text).data);
      return;
    }
    if (node.nodeType !== 1) return;
    const tag = (node as Element).tagName.toLowerCase();
    if (tag === 'br') parts.push('\n');
    for (const child of Array.from(node.childNodes)) walk(child);
    if (/^(p|div|li|h[1-6]|pre|blockquote|tr|table|ul|ol)$/.test(tag)) parts.push('\n');
  };
  walk(element);
  return parts.join('');
}

interface TextImage {
  png: string;
  width: number;
  height: number;
}

const scale = () => Math.max(typeof window !== 'undefined' ? window.devicePixelRatio || 1 : 1, 2);

function drawLines(lines: string[], widthPx: number, fontSize: number, weight: number, lineHeightPx: number): TextImage {
  const canvas = document.createElement('canvas');
  const height = lines.length * lineHeightPx + 4;
  const ratio = scale();
  canvas.width = Math.ceil(widthPx * ratio);
  canvas.height = Math.ceil(height * ratio);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('canvas context not available');
  ctx.scale(ratio, ratio);
  ctx.font = `${weight} ${fontSize}px ${EXPORT_FONT_FAMILY}`;
  ctx.fillStyle = '#23282F';
  ctx.textBaseline = 'top';
  lines.forEach((line, i) => ctx.fillText(line, 0, i * lineHeightPx + (lineHeightPx - fontSize) / 2));
  return { png: canvas.toDataURL('image/png'), width: widthPx, height };
}

function drawReference(reference: PdfReference, widthPx: number): TextImage {
  const canvas = document.createElement('canvas');
  const ctx0 = canvas.getContext('2d');
  if (!ctx0) throw new Error('canvas context not available');
  const inner = widthPx - 20;
  ctx0.font = `500 14px ${EXPORT_FONT_FAMILY}`;
  const idText = reference.id ? `${reference.id} ` : '';
  const idWidth = ctx0.measureText(idText).width;
  ctx0.font = `400 14px ${EXPORT_FONT_FAMILY}`;
  const firstLines = wrapTextByTokenMeasure(reference.title, Math.max(1, inner - idWidth), ctx0);
  const first = firstLines[0] ?? '';
  const rest = reference.title.slice(reference.title.indexOf(first) + first.length).trim();
  const lines = [first, ...(rest ? wrapTextByTokenMeasure(rest, inner, ctx0) : [])];
  const boxHeight = Math.max(1, lines.length) * 21 + 16;
  const ratio = scale();
  canvas.width = Math.ceil(widthPx * ratio);
  canvas.height = Math.ceil((boxHeight + 2) * ratio);
  const ctx = canvas.getContext('2d')!;
  ctx.scale(ratio, ratio);
  ctx.fillStyle = '#F1F2F3';
  ctx.beginPath();
  if (typeof ctx.roundRect === 'function') ctx.roundRect(0, 0, widthPx, boxHeight, 8);
  else ctx.rect(0, 0, widthPx, boxHeight);
  ctx.fill();
  ctx.textBaseline = 'top';
  ctx.font = `500 14px ${EXPORT_FONT_FAMILY}`;
  ctx.fillStyle = '#0079FF';
  ctx.fillText(idText, 10, 8);
  ctx.font = `400 14px ${EXPORT_FONT_FAMILY}`;
  ctx.fillStyle = '#23282F';
  lines.forEach((line, i) => ctx.fillText(line, i === 0 ? 10 + idWidth : 10, 8 + i * 21 + 3));
  return { png: canvas.toDataURL('image/png'), width: widthPx, height: boxHeight + 2 };
}

const dataBytes = (url: string) => {
  const base64 = url.slice(url.indexOf(',') + 1);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
};

export async function exportPdf(page: HTMLElement | null, title: string, tokens: Record<string, unknown> = {}) {
  if (!page) throw new ExportFailure('exportEmpty');
  const sections = await collectPdfSections(page);
  if (sections.length === 0) throw new ExportFailure('exportNothing');
  const style: PdfStyleConfig = pdfStyleConfig(tokens);
  const geometry = pageGeometry(style);
  const { PDFDocument } = await import('pdf-lib');
  const pdf = await PDFDocument.create();
  const pages = [pdf.addPage([A4.width, A4.height])];
  const pageAt = (n: number) => {
    while (pages.length <= n) pages.push(pdf.addPage([A4.width, A4.height]));
    return pages[n];
  };
  let cursor = { page: 0, y: geometry.top };
  const widthPx = geometry.textWidth / PX_TO_PT;

  const drawImage = async (png: string, x: number, y: number, width: number, height: number, page: number) => {
    const image = await pdf.embedPng(dataBytes(png));
    pageAt(page).drawImage(image, { x, y: A4.height - y - height, width, height });
  };

  const textBlock = async (text: string, fontSize: number, weight: number, lineHeightFactor: number) => {
    const lineHeightPx = fontSize * lineHeightFactor;
    const lines = wrapTextByCanvasMeasure(text, fontSize, weight, widthPx);
    // A block taller than the room left is split by lines: nothing is cut off.
    const placed = placeLines(lines.length, lineHeightPx * PX_TO_PT, cursor, geometry, 4 * PX_TO_PT);
    for (const piece of placed.pieces) {
      const image = drawLines(lines.slice(piece.from, piece.to), widthPx, fontSize, weight, lineHeightPx);
      await drawImage(image.png, geometry.left, piece.y, image.width * PX_TO_PT, image.height * PX_TO_PT, piece.page);
    }
    cursor = { page: placed.page, y: placed.y };
  };

  const space = (px: number) => {
    cursor = { ...cursor, y: cursor.y + px * PX_TO_PT };
  };

  const titleLineHeight = Math.max(style.pageLineHeight, 1.2);
  await textBlock(title, style.titleFontSize + 2, 700, titleLineHeight);
  space(style.titleMarginBottom);
  for (const section of sections) {
    if (section.title) await textBlock(section.title, style.titleFontSize, 700, titleLineHeight);
    for (const paragraph of section.paragraphs) {
      await textBlock(paragraph, style.pageFontSize, 400, style.pageLineHeight);
      space(style.paragraphMarginBottom);
    }
    for (const reference of section.references) {
      const box = drawReference(reference, widthPx);
      const height = box.height * PX_TO_PT;
      const at = placeBox(height, cursor, geometry);
      await drawImage(box.png, geometry.left, at.y, box.width * PX_TO_PT, height, at.page);
      cursor = at.next;
      space(4);
    }
    for (const url of section.images) {
      try {
        const embedded = url.startsWith('data:image/png') ? await pdf.embedPng(dataBytes(url)) : await pdf.embedJpg(dataBytes(url));
        const size = fitImage(embedded.width, embedded.height, geometry);
        const at = placeBox(size.height, cursor, geometry);
        pageAt(at.page).drawImage(embedded, { x: geometry.left, y: A4.height - at.y - size.height, ...size });
        cursor = at.next;
        space(style.imageMarginBottom);
      } catch (error) {
        console.error('pdf image embed failed:', error);
      }
    }
    space(style.sectionMarginBottom);
  }
  const bytes = await pdf.save();
  saveAs(new Blob([bytes as BlobPart], { type: 'application/pdf' }), exportFileName(title, 'pdf'));
}
