// Where a library chunk sits in its document: the chunk text is a JSON text whose `chunk_pos`
// lists the chunk's positions, each [page, x0, y0, x1, y1] (or an object with `page`); pages
// count from 1.

const pageOf = (position: unknown): number | null => {
  const page = Array.isArray(position) ? position[0] : (position as { page?: unknown } | null)?.page;
  return typeof page === 'number' && Number.isInteger(page) && page >= 1 ? page : null;
};

/** The first page the chunk covers, or null when its text names none (or is not JSON). */
export function chunkStartPage(chunkText: unknown): number | null {
  if (typeof chunkText !== 'string') return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(chunkText);
  } catch {
    return null;
  }
  const positions = (parsed as { chunk_pos?: unknown } | null)?.chunk_pos;
  if (!Array.isArray(positions)) return null;
  for (const position of positions) {
    const page = pageOf(position);
    if (page !== null) return page;
  }
  return null;
}
