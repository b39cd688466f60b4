// Diagram SVGs as images: the PNG used by the PDF and Word exports (HTML labels rebuilt as SVG
// text so the canvas can be read back), and the "Save as Image" download.
import { saveAs } from 'file-saver';

const SVG_NS = 'http://www.w3.org/2000/svg';
const XLINK_NS = 'http://www.w3.org/1999/xlink';
const LINE_HEIGHT = 13 * 1.35;

/** Greedy word packing for a label box: at most `max(floor(width / 7.15), 4)` characters per line. */
export function packLabelLines(text: string, width: number): string[] {
  const limit = Math.max(Math.floor(width / 7.15), 4);
  const words = text.replace(/\]\[/g, '] [').split(' ').filter(Boolean);
  const lines: string[] = [];
  let line = '';
  for (const word of words) {
    const pieces: string[] = [];
    for (let i = 0; i < word.length; i += limit) pieces.push(word.slice(i, i + limit));
    for (const piece of pieces) {
      if (line === '') line = piece;
      else if (line.length + 1 + piece.length <= limit) line += ` ${piece}`;
      else {
        lines.push(line);
        line = piece;
      }
    }
  }
  if (line) lines.push(line);
  return lines;
}

function buildWrappedText(doc: Document, text: string, x: number, y: number, width: number, height: number): SVGTextElement {
  const lines = packLabelLines(text, width);
  const node = doc.createElementNS(SVG_NS, 'text');
  const centre = x + width / 2;
  const first = y + height / 2 - (lines.length * LINE_HEIGHT) / 2 + 0.65 * LINE_HEIGHT;
  const attrs: Record<string, string> = {
    'text-anchor': 'middle',
    'font-size': '13',
    'font-weight': '100',
    'font-family': "'Segoe UI', Arial, Helvetica, sans-serif",
    stroke: '#23282F',
    'stroke-width': '0.5',
    'letter-spacing': '0.2',
  };
  for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
  lines.forEach((line, i) => {
    const span = doc.createElementNS(SVG_NS, 'tspan');
    span.setAttribute('x', String(centre));
    span.setAttribute('y', String(first + i * LINE_HEIGHT));
    span.textContent = line;
    node.appendChild(span);
  });
  return node;
}

const numberAttr = (element: Element, name: string, fallback: number) => {
  const value = Number.parseFloat(element.getAttribute(name) ?? '');
  return Number.isFinite(value) ? value : fallback;
};

export function svgSize(svg: SVGSVGElement): { width: number; height: number } {
  let width = 0;
  let height = 0;
  try {
    const box = svg.getBBox?.();
    width = box?.width ?? 0;
    height = box?.height ?? 0;
  } catch {
    // An SVG outside the layout has no box.
  }
  if (!width || !height) {
    width = svg.clientWidth;
    height = svg.clientHeight;
  }
  if (!width || !height) {
    width = 800;
    height = 400;
  }
  return { width: Math.ceil(width), height: Math.ceil(height) };
}

/** A self-contained copy of the diagram's SVG: text labels instead of HTML, no outside images. */
export function portableSvg(svg: SVGSVGElement): { text: string; width: number; height: number } {
  const copy = svg.cloneNode(true) as SVGSVGElement;
  copy.setAttribute('xmlns', SVG_NS);
  copy.setAttribute('xmlns:xlink', XLINK_NS);
  for (const style of Array.from(copy.querySelectorAll('style'))) {
    style.textContent = (style.textContent ?? '').replace(/@font-face\s*{[^}]*}/g, '');
  }
  for (const object of Array.from(copy.querySelectorAll('foreignObject'))) {
    const text = (object.textContent ?? '').trim().replace(/\s+/g, ' ');
    if (!text) {
      object.remove();
      continue;
    }
    const label = buildWrappedText(
      copy.ownerDocument,
      text,
      numberAttr(object, 'x', 0),
      numberAttr(object, 'y', 0),
      numberAttr(object, 'width', 100),
      numberAttr(object, 'height', 20),
    );
    object.replaceWith(label);
  }
  for (const image of Array.from(copy.querySelectorAll('image'))) {
    const link = image.getAttribute('href') ?? image.getAttributeNS(XLINK_NS, 'href') ?? '';
    if (!link.startsWith('data:')) image.remove();
  }
  const { width, height } = svgSize(svg);
  copy.removeAttribute('style');
  copy.setAttribute('width', String(width));
  copy.setAttribute('height', String(height));
  if (!svg.getAttribute('viewBox')) copy.setAttribute('viewBox', `0 0 ${width} ${height}`);
  return { text: new XMLSerializer().serializeToString(copy), width, height };
}

function toBase64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('svg image load failed'));
    image.src = src;
  });
}

export async function svgToPngDataUrl(svg: SVGSVGElement): Promise<string> {
  const { text, width, height } = portableSvg(svg);
  const svgUrl = `data:image/svg+xml;base64,${toBase64(text)}`;
  const image = await loadImage(svgUrl);
  const canvas = document.createElement('canvas');
  canvas.width = width * 3;
  canvas.height = height * 3;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('canvas context not available');
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
  try {
    return canvas.toDataURL('image/png');
  } catch (error) {
    console.warn('canvas still tainted, fallback to svg data url:', error);
    return svgUrl;
  }
}

/** Replaces the copy's diagrams by PNG images of the live page's diagrams, pair by pair. */
export async function replaceMermaidSvgWithImg(copyRoot: HTMLElement, liveRoot: HTMLElement): Promise<void> {
  const live = Array.from(liveRoot.querySelectorAll<SVGSVGElement>('#mermaid-container svg'));
  const copies = Array.from(copyRoot.querySelectorAll<SVGSVGElement>('#mermaid-container svg'));
  const count = Math.min(live.length, copies.length);
  const maxWidth = copyRoot.clientWidth && copyRoot.clientWidth < 1200 ? copyRoot.clientWidth : 1200;
  for (let i = 0; i < count; i += 1) {
    try {
      const source = live[i];
      const url = await svgToPngDataUrl(source);
      const { width, height } = svgSize(source);
      const scale = Math.min(1, maxWidth / width, 697 / height);
      const image = document.createElement('img');
      image.src = url;
      image.alt = 'mermaid-diagram';
      image.width = Math.max(1, Math.round(width * scale));
      image.height = Math.max(1, Math.round(height * scale));
      image.style.maxWidth = '100%';
      image.style.maxHeight = '697px';
      image.style.height = 'auto';
      copies[i].replaceWith(image);
    } catch (error) {
      console.error('replace mermaid svg failed:', error);
    }
  }
}

/**
 * "Save as Image": the SVG drawn on a canvas of its size and saved as PNG. WebKitGTK taints a canvas
 * that drew HTML labels, so when the read-back fails the portable copy is drawn instead.
 */
export async function svgToImage(svg: SVGSVGElement, format = 'png', { onError }: { onError?: (error: Error) => void } = {}) {
  try {
    const copy = svg.cloneNode(true) as SVGSVGElement;
    if (!copy.getAttribute('xmlns')) copy.setAttribute('xmlns', SVG_NS);
    const width = svg.clientWidth || numberAttr(svg, 'width', 200);
    const height = svg.clientHeight || numberAttr(svg, 'height', 200);
    const image = await loadImage(`data:image/svg+xml;base64,${toBase64(new XMLSerializer().serializeToString(copy))}`);
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('canvas context not available');
    ctx.drawImage(image, 0, 0, width, height);
    let url: string;
    try {
      url = canvas.toDataURL(`image/${format}`);
    } catch {
      url = await svgToPngDataUrl(svg);
    }
    const blob = await (await fetch(url)).blob();
    saveAs(blob, `svg-to-${format}-${Date.now()}.${format}`);
  } catch (error) {
    onError?.(error instanceof Error ? error : new Error(String(error)));
  }
}
