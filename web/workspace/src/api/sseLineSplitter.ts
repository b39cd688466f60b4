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
