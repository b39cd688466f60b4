// pdf.js, loaded on first use with its worker, character maps and standard fonts from this page's
// own files (never a CDN), so PDFs that lean on fonts they do not embed keep their text offline.
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

/**
 * Where the build puts pdf.js's packed character maps and standard font data (see the page
 * build's `pdfjsAssets` plugin); both addresses end with "/" as pdf.js expects.
 */
export const PDFJS_ASSET_FOLDER = 'assets/pdfjs';
export const CMAP_FOLDER = `${PDFJS_ASSET_FOLDER}/cmaps/`;
export const STANDARD_FONT_FOLDER = `${PDFJS_ASSET_FOLDER}/standard_fonts/`;

/** The document options every load uses: the address plus the shipped maps and fonts. */
export function documentOptions(url: string, base: string = document.baseURI) {
  return {
    url,
    cMapUrl: new URL(`/${CMAP_FOLDER}`, base).href,
    cMapPacked: true,
    standardFontDataUrl: new URL(`/${STANDARD_FONT_FOLDER}`, base).href,
  };
}

/**
 * pdf.js reads response bodies with `for await`, which WebKitGTK's ReadableStream lacks; the
 * iterator must exist before pdf.js loads.
 */
export function installReadableStreamAsyncIterator(): void {
  if (typeof ReadableStream === 'undefined') return;
  const proto = ReadableStream.prototype as unknown as Record<symbol, unknown>;
  if (typeof proto[Symbol.asyncIterator] === 'function') return;
  proto[Symbol.asyncIterator] = async function* iterate(this: ReadableStream<unknown>) {
    const reader = this.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        yield value;
      }
    } finally {
      reader.releaseLock();
    }
  };
}

let loading: Promise<typeof import('pdfjs-dist')> | undefined;

export function loadPdfjs() {
  loading ??= (async () => {
    installReadableStreamAsyncIterator();
    const pdfjs = await import('pdfjs-dist');
    pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;
    return pdfjs;
  })();
  return loading;
}
