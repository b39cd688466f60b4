// Conversions between the service's library items (snake_case JSON) and the records of the
// account's local store, and the tree shaping the library table needs. Pure functions only.
import { ROOT_LIBRARY_SCOPE, type LocalFileRecord, type LocalItemDetail, type LocalItemRecord, type LocalLibraryRecord } from './localDbSlice';
import { list2Tree } from '../chat';

export type CollectionItem = Record<string, unknown> & {
  id?: string;
  title?: string | null;
  children?: CollectionItem[];
};

export interface CollectionItemsPage {
  items: CollectionItem[];
  page?: number;
  page_size?: number;
  total?: number;
  total_pages?: number;
  [member: string]: unknown;
}

export type CollectionItemDetail = Record<string, unknown>;

/** The page's standard date text: ISO 8601 UTC with milliseconds and a trailing Z. */
export const nowText = () => new Date().toISOString();

export const getScopeLibraryId = (libraryId?: string | null): string => (libraryId ? libraryId : ROOT_LIBRARY_SCOPE);

/** Items imported from Zotero and their file rows carry ids only the local store knows. */
export const isLocalEntityId = (id: unknown): boolean =>
  typeof id === 'string' && (id.startsWith('zotero:') || id.startsWith('zotero-file:'));

const isSet = (value: unknown) => value !== null && value !== undefined;
const isFilled = (value: unknown) => isSet(value) && value !== '';
const firstFilled = (...values: unknown[]) => values.find(isFilled);

export function buildLocalLibraryRecord(accountId: string, scopeId: string, name: string): LocalLibraryRecord {
  const now = nowText();
  return {
    id: scopeId,
    accountId,
    serverId: null,
    name,
    description: null,
    origin: 'server',
    syncStatus: 'synced',
    localVersion: 1,
    createdAt: now,
    updatedAt: now,
    serverUpdatedAt: null,
    rawServerJson: null,
  };
}

const textOrNull = (value: unknown): string | null => (value === null || value === undefined ? null : String(value));

/**
 * A Zotero date as the page keeps it: "YYYY", "YYYY-MM" or "YYYY-MM-DD", or nothing. Zotero stores
 * a date as the date it parsed followed by what the user typed ("2019-03-00 2019-03"); the parsed
 * part is the date, and a month or day "00" (a year "0000") is a part the user did not give. A plain
 * date ("1991-02-01", "2019-03", "2019") reads the same way. Text that starts with no date gives
 * nothing.
 */
export function zoteroDate(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const parsed = /^(\d{4})(?:-(\d{2})(?:-(\d{2}))?)?(?:\s|$)/.exec(text.trim());
  if (!parsed) return undefined;
  const [, year, month, day] = parsed;
  if (year === '0000') return undefined;
  if (!month || month === '00') return year;
  if (!day || day === '00') return `${year}-${month}`;
  return `${year}-${month}-${day}`;
}

/** The year a date gives the local store's `year` column: four digits, or null. */
export const yearOf = (date: unknown): string | null => {
  const parsed = isSet(date) ? /^\d{4}/.exec(String(date).trim()) : null;
  return parsed && parsed[0] !== '0000' ? parsed[0] : null;
};

export function buildLocalItemRecord(item: CollectionItem, accountId: string, scopeId: string): LocalItemRecord {
  return {
    id: String(item.id),
    accountId,
    libraryId: scopeId,
    serverId: String(item.id),
    zoteroLibraryKey: null,
    zoteroItemKey: null,
    title: textOrNull(item.title),
    authorsJson: isSet(item.authors) ? JSON.stringify(item.authors) : null,
    year: yearOf(item.publish_date),
    doi: null,
    abstractText: null,
    itemType: textOrNull(item.item_type),
    origin: 'server',
    syncStatus: 'synced',
    localVersion: 1,
    isDeleted: false,
    createdAt: textOrNull(item.created_at),
    updatedAt: textOrNull(item.updated_at),
    serverUpdatedAt: textOrNull(item.updated_at),
    rawZoteroJson: null,
    rawServerJson: JSON.stringify(item),
  };
}

const LOCAL_ITEM_TYPES: Record<string, string> = {
  conferencePaper: 'conference_paper',
  conference_paper: 'conference_paper',
  journalArticle: 'journal_article',
  journal_article: 'journal_article',
  preprint: 'preprint',
  attachment: 'attachment',
  note: 'note',
};

export const mapLocalItemType = (type?: string | null): string =>
  (type && Object.prototype.hasOwnProperty.call(LOCAL_ITEM_TYPES, type) ? LOCAL_ITEM_TYPES[type] : 'preprint');

function parseJson(text: string | null | undefined): { ok: true; value: unknown } | { ok: false } {
  if (typeof text !== 'string') return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

export function buildCollectionItemFromLocal(record: LocalItemRecord, files: LocalFileRecord[]): CollectionItem {
  const source = record.origin === 'server' ? 'remote' : 'local_import';
  const parsedAuthors = parseJson(record.authorsJson);
  const authors = parsedAuthors.ok && Array.isArray(parsedAuthors.value) ? parsedAuthors.value : undefined;
  const withAuthors = (row: CollectionItem) => (authors === undefined ? row : { ...row, authors });

  const fileRows: CollectionItem[] = files
    .filter((file) => file.itemId === record.id)
    .map((file) =>
      withAuthors({
        id: file.id,
        parent_item_id: record.id,
        attachment_type: 'file',
        item_type: 'attachment',
        title: (firstFilled(file.originalFileName, record.title) as string | undefined) ?? 'PDF',
        path: file.managedRelPath,
        attachment_path: file.managedRelPath,
        created_at: firstFilled(file.createdAt, record.createdAt) ?? nowText(),
        updated_at: firstFilled(file.updatedAt, record.updatedAt) ?? nowText(),
        library_id: record.libraryId,
        status: 'No_Source',
        note_count: 0,
        attachment_count: 0,
        source_origin: source,
      }),
    );

  const server = parseJson(record.rawServerJson);
  if (server.ok && server.value && typeof server.value === 'object' && !Array.isArray(server.value)) {
    const row = server.value as CollectionItem;
    const own = Array.isArray(row.children) ? row.children : [];
    const children =
      own.length > 0
        ? own.map((child) => ({ ...(child.authors === undefined && authors !== undefined ? { ...child, authors } : child), source_origin: 'remote' }))
        : fileRows;
    const count = typeof row.attachment_count === 'number' ? row.attachment_count : 0;
    return { ...row, children, attachment_count: Math.max(count, children.length), source_origin: source };
  }

  // The year stands for the date: it is what the local store sorts a listing by.
  const year = yearOf(record.year);
  return withAuthors({
    id: record.id,
    title: record.title ?? null,
    ...(year ? { publish_date: year } : {}),
    item_type: mapLocalItemType(record.itemType),
    library_id: record.libraryId,
    created_at: firstFilled(record.createdAt, record.updatedAt) ?? nowText(),
    updated_at: firstFilled(record.updatedAt, record.createdAt) ?? nowText(),
    indexed: false,
    note_count: 0,
    status: 'Completed',
    parent_item_id: null,
    children: fileRows,
    attachment_count: fileRows.length,
    source_origin: source,
  });
}

export function mergeLocalShadowWithRemote(shadow: LocalItemRecord, copy: LocalItemRecord): LocalItemRecord {
  const copyFirst = <K extends keyof LocalItemRecord>(key: K) => (isSet(copy[key]) ? copy[key] : shadow[key]);
  const shadowFirst = <K extends keyof LocalItemRecord>(key: K) => (isFilled(shadow[key]) ? shadow[key] : copy[key]);
  return {
    ...shadow,
    serverId: (firstFilled(copy.serverId, shadow.serverId, copy.id) as string | undefined) ?? null,
    syncStatus: copyFirst('syncStatus'),
    serverUpdatedAt: copyFirst('serverUpdatedAt'),
    rawServerJson: copyFirst('rawServerJson'),
    updatedAt: copyFirst('updatedAt'),
    title: shadowFirst('title'),
    authorsJson: shadowFirst('authorsJson'),
    year: shadowFirst('year'),
    doi: shadowFirst('doi'),
    abstractText: shadowFirst('abstractText'),
    itemType: shadowFirst('itemType'),
  };
}

/** Folds each local shadow and its server copy on the same page into one record. */
export function coalesceLocalItemsByServerId(records: LocalItemRecord[]): { items: LocalItemRecord[]; dedupedCount: number } {
  const shadows = new Map<string, LocalItemRecord>();
  const copies = new Map<string, LocalItemRecord>();
  for (const record of records) {
    if (record.origin !== 'server' && isFilled(record.serverId)) shadows.set(String(record.serverId), record);
    if (record.origin === 'server') copies.set(record.id, record);
  }
  const items = records
    .filter((record) => !(record.origin === 'server' && shadows.has(record.id)))
    .map((record) => {
      if (record.origin === 'server' || !isFilled(record.serverId)) return record;
      const copy = copies.get(String(record.serverId));
      return copy ? mergeLocalShadowWithRemote(record, copy) : record;
    });
  return { items, dedupedCount: Math.max(0, records.length - items.length) };
}

const hasChildren = (row: CollectionItem) => Array.isArray(row.children) && row.children.length > 0;

const titleAndIdFirst = ({ title, id, ...rest }: CollectionItem): CollectionItem => ({ title, id, ...rest });

export function normalizeItemsResponse<T extends CollectionItemsPage>(page: T): T {
  const items = Array.isArray(page.items) ? page.items : [];
  const tree: CollectionItem[] = items.some(hasChildren)
    ? items
    : (list2Tree(items, 'parent_item_id', 'children', null) as CollectionItem[]);
  const rows = tree.map((row) => {
    if (!hasChildren(row)) return titleAndIdFirst({ ...row, source_origin: row.source_origin || 'remote' });
    const children = row.children as CollectionItem[];
    return titleAndIdFirst({
      ...row,
      duplicate_by_title: children.some((child) => !!child.duplicate_by_title),
      indexed: children.some((child) => !!child.indexed),
      children: children.map((child) => ({ ...child, source_origin: child.source_origin || row.source_origin || 'remote' })),
      source_origin: row.source_origin || 'remote',
    });
  });
  return { ...page, items: rows };
}

/** Keeps the children already loaded for rows whose new copy arrived without them. */
export function mergeChildrenFromExistingPayload<T extends CollectionItemsPage>(next: T, previous?: CollectionItemsPage | null): T {
  if (!next?.items?.length || !previous?.items?.length) return next;
  const known = new Map<string, CollectionItem[]>();
  const collect = (rows: CollectionItem[]) => {
    for (const row of rows) {
      if (hasChildren(row)) {
        known.set(String(row.id), row.children as CollectionItem[]);
        collect(row.children as CollectionItem[]);
      }
    }
  };
  collect(previous.items);
  const rebuild = (row: CollectionItem): CollectionItem => {
    const children = hasChildren(row) ? (row.children as CollectionItem[]) : known.get(String(row.id));
    if (!children) return row;
    return { ...row, children: children.map((child) => ({ ...rebuild(child), source_origin: child.source_origin || 'remote' })) };
  };
  const items = next.items.map((row) => {
    const rebuilt = rebuild(row);
    const count = typeof rebuilt.attachment_count === 'number' ? rebuilt.attachment_count : 0;
    const childCount = Array.isArray(rebuilt.children) ? rebuilt.children.length : 0;
    return { ...rebuilt, attachment_count: Math.max(count, childCount) };
  });
  return { ...next, items };
}

// Local item detail in the service's detail form.

interface ZoteroJson {
  fields?: Record<string, unknown>;
  key?: unknown;
}

/**
 * Reading the JSON texts of a local record. For showing a detail, text that is not JSON reads as
 * absent so a damaged record still shows its own fields; for building what is sent to the service,
 * `strict` makes such text throw, so the caller stops before anything is created.
 */
function parseStored(text: string | null | undefined, strict: boolean): unknown {
  if (text === null || text === undefined || text === '') return undefined;
  if (strict) return JSON.parse(text);
  const parsed = parseJson(text);
  return parsed.ok ? parsed.value : undefined;
}

function zoteroOf(item: LocalItemRecord, strict = false): ZoteroJson {
  const value = parseStored(item.rawZoteroJson, strict);
  return value && typeof value === 'object' ? (value as ZoteroJson) : {};
}

export function parseAuthors(item: LocalItemRecord, strict = false): unknown[] {
  const value = parseStored(item.authorsJson, strict);
  return Array.isArray(value) ? value : [];
}

const METADATA_MEMBERS = [
  'type', 'title', 'author', 'DOI', 'ISSN', 'ISBN', 'url', 'archive', 'archiveID', 'archiveLocation', 'shortTitle',
  'libraryCatalog', 'callNumber', 'rights', 'extra', 'language', 'series', 'seriesTitle', 'seriesText',
  'seriesNumber', 'repository', 'citationKey', 'place', 'pages', 'volume', 'issue', 'publisher', 'proceedingsTitle',
  'conferenceName', 'publicationTitle', 'journalAbbreviation', 'abstract', 'date', 'accessDate',
] as const;

export function buildLocalMetadata(detail: LocalItemDetail, strict = false): Record<string, unknown> {
  const { item } = detail;
  const zotero = zoteroOf(item, strict);
  const fields = zotero.fields ?? {};
  const special: Record<string, unknown> = {
    type: item.itemType || '',
    title: firstFilled(item.title, fields.title) ?? '',
    author: parseAuthors(item, strict),
    DOI: firstFilled(item.doi, fields.DOI) ?? '',
    citationKey: firstFilled(fields.citationKey, zotero.key) ?? '',
    abstract: firstFilled(item.abstractText, fields.abstractNote) ?? '',
    date: firstFilled(fields.date, item.year) ?? '',
  };
  const metadata: Record<string, unknown> = {};
  for (const member of METADATA_MEMBERS) {
    metadata[member] = member in special ? special[member] : (firstFilled(fields[member]) ?? '');
  }
  return metadata;
}

/** The date of an imported item: its Zotero date, else the year the store holds. */
const localPublishDate = (item: LocalItemRecord, fields: Record<string, unknown>) => zoteroDate(fields.date) ?? zoteroDate(item.year);

const publicationOf = (fields: Record<string, unknown>) =>
  firstFilled(fields.publicationTitle, fields.proceedingsTitle, fields.conferenceName, fields.series);

export function buildDetailResponseFromLocal(detail: LocalItemDetail, requestedId: string): CollectionItemDetail {
  const { item, primaryFile, primaryFileAbsolutePath } = detail;
  const fields = zoteroOf(item).fields ?? {};
  const fileRequest = requestedId.startsWith('zotero-file:');
  const fileUrl = primaryFileAbsolutePath ? `file://${primaryFileAbsolutePath}` : undefined;
  const fileMember = (value: unknown) => (fileRequest ? value : undefined);
  const response: CollectionItemDetail = {
    id: item.id,
    title: firstFilled(fileRequest ? primaryFile?.originalFileName : undefined, item.title) ?? 'No Title',
    authors: parseAuthors(item),
    publish_date: localPublishDate(item, fields) ?? '',
    item_type: fileRequest ? 'attachment' : mapLocalItemType(item.itemType),
    library_id: item.libraryId,
    created_at: item.createdAt || nowText(),
    updated_at: item.updatedAt || nowText(),
    indexed: false,
    status: item.syncStatus,
    source_origin: item.origin === 'server' ? 'remote' : 'local_import',
    attachment_count: primaryFile ? 1 : 0,
    note_count: 0,
    attachment_type: fileRequest && primaryFile ? 'file' : undefined,
    attachment_path: fileMember(fileUrl),
    file_name: fileMember(primaryFile?.originalFileName ?? undefined),
    file_size: fileMember(primaryFile?.fileSize ? primaryFile.fileSize : undefined),
    publication: publicationOf(fields) ?? '',
    publisher: firstFilled(fields.publisher) ?? '',
    url: firstFilled(fields.url, fileRequest ? fileUrl : undefined) ?? '',
    total_pages: fileRequest && primaryFile ? 1 : undefined,
    metadata: buildLocalMetadata(detail),
    collections: [],
  };
  for (const key of Object.keys(response)) if (response[key] === undefined) delete response[key];
  return response;
}

/** A date text as the service takes it: YYYY-MM-DD, from a full date, a year and month or a year. */
export function normalizePublishDate(text: unknown): string | undefined {
  if (text === null || text === undefined) return undefined;
  const trimmed = String(text).trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(trimmed)) return trimmed;
  if (/^\d{4}-\d{2}$/.test(trimmed)) return `${trimmed}-01`;
  if (/^\d{4}$/.test(trimmed)) return `${trimmed}-01-01`;
  return undefined;
}

/** The body that fills a newly created service item; throws on stored text that is not JSON. */
export function buildLocalUpdateItemPayload(detail: LocalItemDetail): Record<string, unknown> {
  const { item } = detail;
  const fields = zoteroOf(item, true).fields ?? {};
  const payload: Record<string, unknown> = {
    title: item.title || undefined,
    authors: parseAuthors(item, true),
    publication: publicationOf(fields),
    publish_date: normalizePublishDate(localPublishDate(item, fields)),
    publisher: firstFilled(fields.publisher),
    metadata: buildLocalMetadata(detail, true),
  };
  for (const key of Object.keys(payload)) if (payload[key] === undefined) delete payload[key];
  return payload;
}
