// The paper table's state outside rendering: extracted-column definitions, the cell map with its
// batches, fixed-column texts, widths and the selection rules. Pure functions, shared by the
// search and project tables.
import { institutionsOf, shortAuthors, yearText } from '../../entities/chat';

type Rec = Record<string, unknown>;

export const DEFAULT_COLUMN_KEYS = [
  'title',
  'authors',
  'affiliation',
  'citations',
  'venue',
  'jcr',
  'if',
  'year',
  'matchResult',
] as const;
export type FixedColumnKey = (typeof DEFAULT_COLUMN_KEYS)[number];
export const PROJECT_COLUMN_KEYS: readonly FixedColumnKey[] = ['title', 'authors', 'year'];
export const SYSTEM_TABLE_NAMES = ['method', 'problem', 'task'] as const;
export const ROWS_PER_PAGE = 1_000_000;
export const MIN_COLUMN_WIDTH = 80;
export const ASSUMED_COLUMN_WIDTH = 120;
export const CHECKBOX_COLUMN_WIDTH = 40;
export const INITIAL_WIDTHS: Readonly<Record<string, number>> = {
  title: 320,
  authors: 180,
  affiliation: 200,
  citations: 100,
  venue: 160,
  jcr: 80,
  if: 80,
  year: 80,
  matchResult: 140,
  task: 120,
  method: 120,
  actions: 60,
};

/** An extracted column: its name (unique per session) and the prompt the service reads it with. */
/** A verified result as the table reads it. */
export interface PaperRow {
  nodeId: string;
  matchLevel?: string;
  node: { end: { id?: unknown; data: { action: string; metadata: Record<string, unknown> } } };
}

export interface ColumnDef {
  table_name: string;
  describe: string;
  deleted_at?: string | null;
  exits?: boolean;
}

export type CellStatus = 'pending' | 'success' | 'error';
export interface Cell {
  status: CellStatus;
  runId: string;
  table_name: string;
  describe: string;
  content?: string;
  /** Why the cell failed, shown beside its Retry. */
  error?: string;
}
/** run id -> column name -> cell. */
export type CellMap = Map<string, Map<string, Cell>>;

/** Active and deleted columns from the session's definitions. */
export function splitColumns(columns: readonly ColumnDef[] | null | undefined): { active: ColumnDef[]; deleted: ColumnDef[] } {
  const list = Array.isArray(columns) ? columns.filter((c) => c && typeof c.table_name === 'string') : [];
  return { active: list.filter((c) => !c.deleted_at), deleted: list.filter((c) => !!c.deleted_at) };
}

/** Every visible row × active column, keeping the status and content of cells that exist already. */
export function rebuildCellMap(previous: CellMap, runIds: readonly string[], columns: readonly ColumnDef[]): CellMap {
  const next: CellMap = new Map();
  for (const runId of runIds) {
    const old = previous.get(runId);
    const row = new Map<string, Cell>();
    for (const column of columns) {
      const kept = old?.get(column.table_name);
      row.set(
        column.table_name,
        kept
          ? { ...kept, describe: column.describe }
          : { status: 'pending', runId, table_name: column.table_name, describe: column.describe },
      );
    }
    next.set(runId, row);
  }
  return next;
}

export interface BatchRequest {
  runIds: string[];
  fields: { table_name: string; describe: string }[];
}

/** Rows with a cell that is pending or has no content, and the distinct columns of such cells. */
export function collectBatch(map: CellMap): BatchRequest | null {
  const runIds: string[] = [];
  const fields = new Map<string, { table_name: string; describe: string }>();
  for (const [runId, row] of map) {
    let wanted = false;
    for (const cell of row.values()) {
      if (cell.status === 'pending' || !cell.content) {
        wanted = true;
        if (!fields.has(cell.table_name)) fields.set(cell.table_name, { table_name: cell.table_name, describe: cell.describe });
      }
    }
    if (wanted) runIds.push(runId);
  }
  return runIds.length > 0 ? { runIds, fields: [...fields.values()] } : null;
}

/** Sets each answered cell to success. Search answers are keyed by column, project answers by run id. */
export function applyBatch(map: CellMap, answer: unknown, keyedBy: 'column' | 'runId' = 'column'): void {
  const items = (answer as { items?: unknown } | null)?.items;
  if (!items || typeof items !== 'object') return;
  const set = (runId: unknown, tableName: unknown, content: unknown) => {
    const cell = map.get(String(runId))?.get(String(tableName));
    if (cell) Object.assign(cell, { status: 'success', error: undefined, content: typeof content === 'string' ? content : String(content ?? '') });
  };
  for (const [key, entries] of Object.entries(items as Rec)) {
    if (!Array.isArray(entries)) continue;
    for (const entry of entries as Rec[]) {
      if (!entry) continue;
      if (keyedBy === 'column') set(entry.run_id, key, entry.content);
      else set(key, entry.table_name, entry.content);
    }
  }
}

/**
 * After a batch, whatever it asked for that is still pending failed, for `reason`. Without a
 * request every pending cell does. A batch still running for other cells keeps theirs pending.
 */
export function settlePending(map: CellMap, reason: string, request?: BatchRequest): void {
  const fail = (cell: Cell | undefined) => {
    if (cell?.status === 'pending') Object.assign(cell, { status: 'error', error: reason });
  };
  if (!request) {
    for (const row of map.values()) for (const cell of row.values()) fail(cell);
    return;
  }
  for (const runId of request.runIds) {
    const row = map.get(runId);
    if (row) for (const field of request.fields) fail(row.get(field.table_name));
  }
}

/**
 * The text a failed batch gives as its reason: the error's message (the service's own message when
 * it is the service's error object as JSON), else `fallback`.
 */
export function failureReason(error: unknown, fallback: string): string {
  const message = (error instanceof Error ? error.message : typeof error === 'string' ? error : '').trim();
  if (message.startsWith('{')) {
    try {
      const inner = (JSON.parse(message) as { message?: unknown } | null)?.message;
      if (typeof inner === 'string' && inner.trim()) return inner.trim();
    } catch {
      // not JSON after all: the text as it is
    }
  }
  return message || fallback;
}

/** Moves a column between the active and deleted lists (delete: to deleted; restore: to the end of active). */
export function moveColumn(
  lists: { active: ColumnDef[]; deleted: ColumnDef[] },
  name: string,
  to: 'deleted' | 'active',
): { active: ColumnDef[]; deleted: ColumnDef[] } {
  const from = to === 'deleted' ? lists.active : lists.deleted;
  const column = from.find((c) => c.table_name === name);
  if (!column) return lists;
  const rest = from.filter((c) => c.table_name !== name);
  return to === 'deleted'
    ? { active: rest, deleted: [...lists.deleted, column] }
    : { active: [...lists.active, column], deleted: rest };
}

/** The name and prompt of a new column are both required (after trimming). */
export const canAddColumn = (name: string, prompt: string): boolean => name.trim() !== '' && prompt.trim() !== '';

export const resizedWidth = (start: number, delta: number): number => Math.max(MIN_COLUMN_WIDTH, Math.round(start + delta));

export const scrollWidthOf = (widths: readonly (number | undefined)[]): number =>
  CHECKBOX_COLUMN_WIDTH + widths.reduce<number>((sum, w) => sum + (w ?? ASSUMED_COLUMN_WIDTH), 0);

export type HeaderCheck = 'all' | 'some' | 'none';
export function headerCheckState(visible: readonly string[], selected: readonly string[]): HeaderCheck {
  if (visible.length === 0) return 'none';
  const chosenIds = new Set(selected);
  const chosen = visible.filter((id) => chosenIds.has(id)).length;
  if (chosen === visible.length) return 'all';
  return chosen > 0 ? 'some' : 'none';
}
/** The header checkbox: select every visible row, or none when all were selected. */
export const toggleAll = (visible: readonly string[], selected: readonly string[]): string[] =>
  headerCheckState(visible, selected) === 'all' ? [] : [...visible];

/** A row's checkbox: adds the row to the selection, or takes it out when it was in. */
export const toggleRow = (selected: readonly string[], id: string): string[] =>
  selected.includes(id) ? selected.filter((chosen) => chosen !== id) : [...selected, id];

/** Stored hidden fixed columns, ignoring anything that is not a list of known keys. */
export function readHiddenColumns(raw: unknown): FixedColumnKey[] {
  if (!Array.isArray(raw)) return [];
  return raw.filter((key): key is FixedColumnKey => (DEFAULT_COLUMN_KEYS as readonly string[]).includes(key as string) && key !== 'title');
}

// Fixed cells.
const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

export function citationsText(paper: Rec): string {
  for (const key of ['citations', 'cites', 'cites_count']) {
    const value = paper[key];
    if (value !== undefined && value !== null && value !== '' && !Array.isArray(value)) return text(value);
  }
  return '';
}

export const capitalise = (level: unknown): string => {
  const value = text(level);
  return value ? value[0].toUpperCase() + value.slice(1) : '';
};

export function fixedCellText(key: FixedColumnKey, paper: Rec, title: string, matchLevel: unknown): string {
  switch (key) {
    case 'title':
      return title;
    case 'authors':
      return shortAuthors(Array.isArray(paper.authors) ? paper.authors.join(', ') : paper.authors);
    case 'affiliation':
      return institutionsOf(paper).join(' - ');
    case 'citations':
      return citationsText(paper);
    case 'venue':
      return text(paper.venue);
    case 'jcr':
      return text((paper.jcr as Rec | undefined)?.if_quartile);
    case 'if':
      return text((paper.jcr as Rec | undefined)?.if);
    case 'year':
      return yearText(paper.year);
    case 'matchResult':
      return capitalise(matchLevel);
  }
}

/** The project item patch of an edited cell: authors as a list, the year as a publish date. */
export function projectCellPatch(key: string, value: string): Rec {
  if (key === 'authors') return { authors: value.split(',').map((name) => name.trim()).filter(Boolean) };
  if (key === 'year') return { publish_date: `${value.trim()}-01-01` };
  return { [key]: value };
}

/** What the table shows of a saved edit until the rows are reloaded: authors joined, the year trimmed. */
export function shownCellPatch(key: string, value: string): Rec {
  if (key === 'authors') return { authors: (projectCellPatch(key, value).authors as string[]).join(', ') };
  if (key === 'year') return { year: value.trim() };
  return { [key]: value };
}

/** The text of HTML content without its tags, for a cell's tooltip. */
export function stripTags(html: string): string {
  if (typeof document === 'undefined') return html.replace(/<[^>]*>/g, '');
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content.textContent ?? '';
}
