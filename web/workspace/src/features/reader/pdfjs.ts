// pdf.js, loaded on first use with its worker from this page's own files (never a CDN).
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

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
