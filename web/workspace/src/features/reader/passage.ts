// Finding a quoted passage in a page's text: the quote's start and end as the page's text items
// give them, compared with runs of white space treated as one blank.

/** The reader's return path: only a path of this page's own origin, else the library. */
export function safeBackPath(f: string | null | undefined): string {
  if (!f || !f.startsWith('/') || f.startsWith('//') || f.startsWith('/\\')) return '/app/library';
  return f;
}

/**
 * Where the reader's back control goes, or null when it has nowhere to go. A given return path
 * is followed; without one the library is the way back, except in a desktop tab of its own: the
 * tab was opened for this PDF alone, and the library there would be a second workspace (the tab
 * strip closes the tab). In such a tab a return path is the workspace's page, which the back
 * control brings to the front rather than loading it here.
 */
export function readerBackPath(f: string | null, inDesktopTab: boolean): string | null {
  if (f !== null) return safeBackPath(f);
  return inDesktopTab ? null : '/app/library';
}

interface Collapsed {
  text: string;
  /** For each character of `text`, its offset in the original. */
  origin: number[];
}

function collapse(text: string): Collapsed {
  let out = '';
  const origin: number[] = [];
  let blank = false;
  for (let i = 0; i < text.length; i += 1) {
    const ch = text[i];
    if (/\s/.test(ch)) {
      if (!blank && out.length > 0) {
        out += ' ';
        origin.push(i);
      }
      blank = true;
    } else {
      out += ch;
      origin.push(i);
      blank = false;
    }
  }
  return { text: out, origin };
}

const squeeze = (text: string) => collapse(text).text.trim();

/**
 * The span [start, end) of the passage that begins with `from` and ends with `to` in `text`, as
 * offsets into `text`; null when either part is missing.
 */
export function findPassage(text: string, from: string, to: string): { start: number; end: number } | null {
  const page = collapse(text);
  const head = squeeze(from);
  const tail = squeeze(to);
  if (!head || !tail) return null;
  const start = page.text.indexOf(head);
  if (start < 0) return null;
  const tailAt = page.text.indexOf(tail, start);
  if (tailAt < 0) return null;
  const last = tailAt + tail.length - 1;
  return { start: page.origin[start], end: page.origin[last] + 1 };
}
