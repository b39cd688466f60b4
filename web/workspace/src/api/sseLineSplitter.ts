// Cuts decoded stream text into lines at line feeds. A line that spans many chunks is kept as a
// list of pieces and joined once, so the cost stays linear in the size of the stream.
export class SseLineSplitter {
  private pieces: string[] = [];

  /** Feeds one decoded chunk; calls `onLine` for every line it completes. */
  push(text: string, onLine: (line: string) => void): void {
    let start = 0;
    let end = text.indexOf('\n');
    while (end !== -1) {
      let line = text.slice(start, end);
      if (this.pieces.length > 0) {
        this.pieces.push(line);
        line = this.pieces.join('');
        this.pieces = [];
      }
      start = end + 1;
      onLine(line);
      end = text.indexOf('\n', start);
    }
    if (start < text.length) this.pieces.push(text.slice(start));
  }

  /** At the end of the body: the last line without a line feed, if any. */
  finish(onLine: (line: string) => void): void {
    if (this.pieces.length === 0) return;
    const line = this.pieces.join('');
    this.pieces = [];
    onLine(line);
  }
}

const DATA_PREFIX = 'data: ';

/** The payload of a "data: " line, or null for every other line and for empty payloads. */
export function parseSseLine(line: string): string | null {
  if (!line.startsWith(DATA_PREFIX)) return null;
  const payload = line.slice(DATA_PREFIX.length).trim();
  return payload === '' ? null : payload;
}

export const PENDING_PREFIX = '[PENDING]:';
export const DONE_PREFIX = '[DONE]:';
