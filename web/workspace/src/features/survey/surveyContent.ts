// What the review page derives from a review round: the taxonomy, the section records, the outline
// and menu numbering, the section text for a title, the run to replay, and paper citations.
import {
  type EventNode,
  isTerminatingEvent,
  type SearchRound,
  type SearchStreamEvent,
  walkPreOrder,
} from '../../entities/chat';

export const SurveyNodeName = {
  ABSTRACT: 'Abstract',
  INTRODUCTION: 'Introduction',
  SUMMARY: 'Summary',
  TITTLE: 'Tittle',
  KEYWORDS: 'Keywords',
  LITERATURE_REVIEW: 'LiteratureReview',
  METHODOLOGY: 'Methodology',
  RESULTS: 'Results',
  DISCUSSION: 'Discussion',
  CONCLUSION: 'Conclusion',
  ACKNOWLEDGEMENTS: 'Acknowledgements',
  REFERENCES: 'References',
  APPENDIX: 'Appendix',
  MENU: 'Menu',
} as const;
export type SurveyNodeNameValue = (typeof SurveyNodeName)[keyof typeof SurveyNodeName];

type Aliases = Record<'zh' | 'en' | 'ja' | 'ko' | 'id', string>;
const alias = (zh: string, en: string, ja: string, ko: string, id: string): Aliases => ({ zh, en, ja, ko, id });

export const SurveyNodeNameAlias: Record<SurveyNodeNameValue, Aliases> = {
  Abstract: alias('摘要', 'Abstract', '概要 (ガイヨウ)', '초록 (抄錄)', 'Abstrak'),
  Introduction: alias('引言', 'Introduction', '緒言 (ショゲン)', '서론 (序論)', 'Pendahuluan'),
  Summary: alias('总结', 'Summary', '要約', '요약', 'Ringkasan'),
  Tittle: alias('题目/标题', 'Tittle', 'タイトル', '논문 제목', 'Judul'),
  Keywords: alias('关键词', 'Keywords', 'キーワード', '주제어 (主題語)', 'Kata kunci'),
  LiteratureReview: alias('文献综述', 'Literature Review', '先行研究', '문헌 고찰', 'Kajian Pustaka'),
  Methodology: alias('研究方法', 'Methodology', '研究方法', '연구 방법', 'Metodologi'),
  Results: alias('结果', 'Results', '結果', '결과', 'Hasil'),
  Discussion: alias('讨论', 'Discussion', '考察', '고찰', 'Pembahasan'),
  Conclusion: alias('结论', 'Conclusion', '結論', '결론', 'Kesimpulan'),
  Acknowledgements: alias('致谢', 'Acknowledgements', '謝辞', '감사의 글', 'Ucapan Terima Kasih'),
  References: alias('参考文献', 'References', '参考文献', '참고 문헌', 'Daftar Pustaka'),
  Appendix: alias('附录', 'Appendix', '付録', '부록', 'Lampiran'),
  Menu: alias('目录', 'Menu', '目次', '목차', 'Daftar Isi'),
};

export const HEADER_CONTENT_LIST = [SurveyNodeName.ABSTRACT, SurveyNodeName.INTRODUCTION] as const;

export const LANGUAGE_LIST = [
  { value: 'en', label: 'English (EN)' },
  { value: 'zh', label: '简体中文' },
  { value: 'ja', label: '日本語' },
  { value: 'ko', label: '한국어' },
  { value: 'id', label: 'Bahasa Indonesia' },
] as const;

/** The languages the review's language menu offers. */
export const MENU_LANGUAGES = LANGUAGE_LIST.filter((item) => item.value === 'en' || item.value === 'zh');

export function nodeTitle(name: SurveyNodeNameValue, lang: string): string {
  const titles = SurveyNodeNameAlias[name] as Record<string, string>;
  return titles[lang] ?? name;
}

// ---- taxonomy ---------------------------------------------------------------------------------

export interface TreeNode {
  title?: string;
  children?: TreeNode[] | number;
  id?: string | number;
  [member: string]: unknown;
}

export interface PaperMeta {
  id?: string;
  title?: string;
  authors?: string;
  year?: string | number;
  conference_journal?: string;
  conference_journal_type?: string;
  venue?: string;
  edition?: string;
  url?: string;
  abstract?: string;
  source?: string;
  [member: string]: unknown;
}

export interface SurveyPaper {
  id?: string | number;
  meta?: PaperMeta;
  abstract?: string;
  [member: string]: unknown;
}

export interface Taxonomy {
  taxonomy_tree?: TreeNode | null;
  top_papers?: SurveyPaper[];
  history?: unknown[];
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

/** Taxonomy content comes as an object or as its JSON text; anything else is no taxonomy. */
function readContent(content: unknown): Record<string, unknown> | null {
  if (typeof content === 'string') {
    try {
      const parsed = JSON.parse(content);
      return isObject(parsed) ? parsed : null;
    } catch {
      return null;
    }
  }
  return isObject(content) ? content : null;
}

/** A stored taxonomy with only a `history` list takes its tree and papers from that history. */
export function normalizeTaxonomy(content: unknown): Taxonomy | null {
  const taxonomy = readContent(content) as Taxonomy | null;
  if (!taxonomy) return null;
  const empty = !taxonomy.taxonomy_tree && !(Array.isArray(taxonomy.top_papers) && taxonomy.top_papers.length > 0);
  if (empty && Array.isArray(taxonomy.history)) {
    const end = taxonomy.history.find((entry) => {
      const record = (isObject(entry) && isObject(entry.metadata) ? entry.metadata : entry) as Record<string, unknown>;
      return isObject(record) && record.name === 'taxonomy_agent' && isTerminatingEvent(record.event);
    }) as Record<string, unknown> | undefined;
    if (end) {
      const record = (isObject(end.metadata) ? end.metadata : end) as Record<string, unknown>;
      const data = record.data as Record<string, unknown> | undefined;
      const inner = readContent(data?.content ?? data);
      if (inner) return { ...(inner as Taxonomy), history: taxonomy.history };
    }
  }
  return taxonomy;
}

const isEndOf = (node: EventNode, name: string) =>
  !!node.end && node.end.name === name && (node.end.event ?? '').toLowerCase().includes('end');

export function flattenRound(round: SearchRound | null | undefined): EventNode[] {
  const nodes: EventNode[] = [];
  walkPreOrder(round?.rootNode, (node) => {
    nodes.push(node);
  });
  return nodes;
}

export function taxonomyOfRound(round: SearchRound | null | undefined): Taxonomy | null {
  const node = flattenRound(round).find((candidate) => isEndOf(candidate, 'taxonomy_agent'));
  return node ? normalizeTaxonomy(node.end?.data?.content) : null;
}

const sortOrderOf = (record: SearchStreamEvent | undefined) => Number(record?.data?.metadata?.sort_order ?? 0) || 0;

/** The section records: ends of "section_agent", in ascending `sort_order`. */
export function sectionRecordsOfRound(round: SearchRound | null | undefined): SearchStreamEvent[] {
  return flattenRound(round)
    .filter((node) => isEndOf(node, 'section_agent'))
    .map((node) => node.end!)
    .sort((a, b) => sortOrderOf(a) - sortOrderOf(b));
}

export function surveyTextOfRound(round: SearchRound | null | undefined): string {
  const node = flattenRound(round).find((candidate) => isEndOf(candidate, 'survey_agent'));
  const content = node?.end?.data?.content;
  return typeof content === 'string' ? content : '';
}

export function roundHasAgentError(round: SearchRound | null | undefined): boolean {
  return flattenRound(round).some((node) => node.end?.name === 'onAgentError');
}

export const isRoundDone = (round: SearchRound | null | undefined): boolean => round?.rootNode.end?.name === 'mx_agent';

// ---- runs ---------------------------------------------------------------------------------------

export interface SurveyRun {
  survey_session_id?: string;
  survey_root_id?: string | null;
  taxonomy_only?: boolean;
  lang?: string;
  [member: string]: unknown;
}

/** A run list as the service answers it: the list itself or inside a `runs`/`data`/`list` member. */
export function runsOf(answer: unknown): SurveyRun[] {
  if (Array.isArray(answer)) return answer as SurveyRun[];
  if (isObject(answer)) {
    for (const key of ['runs', 'data', 'list', 'items']) if (Array.isArray(answer[key])) return answer[key] as SurveyRun[];
  }
  return [];
}

/** The full run to replay: the latest, or the latest in the language; `useLatestRun` overrides the route's say. */
export function chooseRun(
  runs: SurveyRun[],
  lang: string,
  options: { hasCount: boolean; useLatestRun?: boolean },
): SurveyRun | undefined {
  const full = runs.filter((run) => run && run.taxonomy_only === false);
  const latest = full[full.length - 1];
  const sameLanguage = [...full].reverse().find((run) => run.lang === lang);
  const useLatest = options.useLatestRun ?? !options.hasCount;
  return useLatest ? latest : sameLanguage;
}

// ---- outline ------------------------------------------------------------------------------------

export interface OutlineItem {
  title: string;
  key: string;
  index?: number;
  children: OutlineItem[];
  [member: string]: unknown;
}

function prune(nodes: unknown): TreeNode[] {
  if (!Array.isArray(nodes)) return [];
  return nodes
    .filter((node): node is TreeNode => isObject(node) && node.children !== 0)
    .map((node) => ({ ...node, children: prune(node.children) }));
}

const hasGrandchildren = (node: TreeNode) =>
  (node.children as TreeNode[]).some((child) => Array.isArray(child.children) && child.children.length > 0);

/** A node keeps its children only when some child has children of its own. */
function dropLastLevel(node: TreeNode): OutlineItem {
  const children = hasGrandchildren(node) ? (node.children as TreeNode[]).map(dropLastLevel) : [];
  return { ...node, title: String(node.title ?? ''), key: String(node.title ?? ''), children } as OutlineItem;
}

export function buildOutline(tree: TreeNode | null | undefined, lang: string): OutlineItem[] {
  if (!tree || !isObject(tree)) return [];
  const top = prune(tree.children).map(dropLastLevel);
  top.forEach((item, position) => {
    item.key = item.title;
    item.index = position + 2;
  });
  return [
    { title: nodeTitle('Abstract', lang), key: 'Abstract', children: [] },
    { title: nodeTitle('Introduction', lang), key: 'Introduction', index: 1, children: [] },
    ...top,
    { title: nodeTitle('Summary', lang), key: 'Summary', children: [] },
  ];
}

export interface MenuEntry {
  title: string;
  path: string;
  level: number;
  key: string;
  children: MenuEntry[];
}

/** The outline menu's numbering: "N." for top-level items, "parent.k" below (just "k" under an unnumbered parent). */
export function menuEntries(outline: OutlineItem[]): MenuEntry[] {
  const build = (item: OutlineItem, level: number, path: string): MenuEntry => ({
    title: item.title,
    key: item.key,
    path,
    level,
    children: item.children.map((child, i) =>
      build(child, level + 1, path ? `${path.replace(/\.$/, '')}.${i + 1}` : String(i + 1)),
    ),
  });
  return outline.map((item) => {
    const index = item.key.toLowerCase() === 'summary' ? outline.length - 1 : item.index;
    return build(item, 0, index === undefined ? '' : `${index}.`);
  });
}

// ---- section matching --------------------------------------------------------------------------

const FULL_WIDTH_DOTS = /[．。]/g;
const LEADING_NUMBER = /^\s*(\d+(?:[.．。]\d+)*)[.．。]?/;

/** The title's leading number ("2.1", full-width dots read as ".") and its name, lower case. */
export function splitTitle(title: string): { number: string | null; name: string } {
  const text = String(title ?? '');
  const match = LEADING_NUMBER.exec(text);
  const number = match ? match[1].replace(FULL_WIDTH_DOTS, '.') : null;
  const rest = match ? text.slice(match[0].length) : text;
  return { number, name: rest.replace(/^[\s.．。、:：-]+/, '').trim().toLowerCase() };
}

const HEAD_TITLES = ['abstract', 'introduction', 'summary'];

/** The section record that holds the text for an outline title, or undefined. */
export function matchSection(title: string, records: SearchStreamEvent[]): SearchStreamEvent | undefined {
  const lower = String(title ?? '').trim().toLowerCase();
  if (HEAD_TITLES.includes(lower)) {
    return records.find((record) => String(record.data?.metadata?.title ?? '').trim().toLowerCase() === lower);
  }
  const wanted = splitTitle(title);
  return records.find((record) => {
    const metadata = record.data?.metadata ?? {};
    const number = String(metadata.section_number ?? '').trim().replace(FULL_WIDTH_DOTS, '.');
    if (wanted.number && number) return wanted.number === number;
    return [metadata.title, metadata.action_name, record.data?.action].some(
      (candidate) => typeof candidate === 'string' && splitTitle(candidate).name === wanted.name && wanted.name !== '',
    );
  });
}

export const normalizeTitle = (text: string) =>
  String(text ?? '').replace(FULL_WIDTH_DOTS, '.').replace(/\s+/g, ' ').trim().toLowerCase();

/** The body sections: one per section record, placed by its outline position (others last). */
export function bodySections(outline: OutlineItem[], records: SearchStreamEvent[]): OutlineItem[] {
  const flat: OutlineItem[] = [];
  const visit = (items: OutlineItem[]) => {
    for (const item of items) {
      if (!['Abstract', 'Introduction', 'Summary'].includes(item.title)) flat.push(item);
      visit(item.children ?? []);
    }
  };
  visit(outline);
  const byTitle = new Map<string, { item: OutlineItem; position: number }>();
  flat.forEach((item, position) => {
    const key = normalizeTitle(item.title);
    if (!byTitle.has(key)) byTitle.set(key, { item, position });
  });
  const found: { item: OutlineItem; position: number; order: number }[] = [];
  records.forEach((record, order) => {
    const metadata = record.data?.metadata ?? {};
    const name = metadata.title ?? metadata.action_name ?? record.data?.action ?? '';
    const label = `${metadata.section_number ?? ''} ${name}`.trim();
    const known = byTitle.get(normalizeTitle(label));
    const item = known?.item ?? ({ title: label, key: label, children: [] } as OutlineItem);
    if (!item.title || HEAD_TITLES.includes(splitTitle(item.title).name)) return;
    found.push({ item, position: known ? known.position : Number.POSITIVE_INFINITY, order });
  });
  return found.sort((a, b) => a.position - b.position || a.order - b.order).map((entry) => entry.item);
}

// ---- citations ---------------------------------------------------------------------------------

const trimStop = (text: unknown) => String(text ?? '').trim().replace(/\.$/, '');

function citationOf(paper: SurveyPaper): string {
  const meta = paper?.meta ?? {};
  const type = String(meta.conference_journal_type ?? '').trim().toLowerCase();
  const kind = ['conference', 'inproceedings', 'conference paper', 'proceedings'].includes(type)
    ? 'C'
    : type === 'book'
      ? 'M'
      : 'J';
  const authors = trimStop(meta.authors);
  const title = trimStop(meta.title || 'Untitled') || 'Untitled';
  const year = meta.year === undefined || meta.year === null ? '' : String(meta.year).trim();
  const head = `${authors}. ${title}`;
  if (kind === 'J') {
    const tail = [String(meta.conference_journal ?? '').trim(), year].filter(Boolean).join(', ');
    return `${head}[J]. ${tail}.`;
  }
  if (kind === 'C') {
    const venue = String(meta.venue ?? '').trim();
    return `${head}[C]${venue ? `//${venue}.` : '.'}${year ? `, ${year}.` : ''}`;
  }
  const edition = String(meta.edition ?? '').trim();
  return `${head}[M]. ${edition ? `${edition}. ` : ''}${year ? `${year}.` : ''}`;
}

export function generatePaperCitation(papers: SurveyPaper | SurveyPaper[]): { id: SurveyPaper['id']; citation: string }[] {
  const list = Array.isArray(papers) ? papers : [papers];
  return list.map((paper) => ({ id: paper?.id, citation: citationOf(paper) }));
}

/** The reference list: the first paper of each distinct citation text. */
export function uniqueReferences(papers: SurveyPaper[]): { paper: SurveyPaper; citation: string }[] {
  const seen = new Set<string>();
  const out: { paper: SurveyPaper; citation: string }[] = [];
  for (const paper of papers ?? []) {
    const citation = citationOf(paper);
    if (seen.has(citation)) continue;
    seen.add(citation);
    out.push({ paper, citation });
  }
  return out;
}

/** The reference a citation marker names, by `id` or `meta.id`, with or without brackets. */
export function findReference(papers: SurveyPaper[], marker: string): SurveyPaper | undefined {
  const bare = String(marker ?? '').trim().replace(/^\[|\]$/g, '');
  const wanted = new Set([bare, `[${bare}]`]);
  return (papers ?? []).find((paper) => wanted.has(String(paper?.id ?? '')) || wanted.has(String(paper?.meta?.id ?? '')));
}
