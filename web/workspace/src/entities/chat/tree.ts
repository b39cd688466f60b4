// Trees from flat records and back, walks over the search event tree, and the verification
// outcome of a search step. All pure: no state, no network.
import { getLumaroVersion } from '@tessarka/common/env';
import { extractJsonFromMarkdown } from '../../utils/json';

type Rec = Record<string, unknown>;
export type TreeNode = Rec & { id?: unknown; level?: number };

const isRootParent = (value: unknown, rootParent: unknown): boolean =>
  rootParent === null ? value === null || value === undefined || value === 0 : value === rootParent;

export function list2Tree<T extends Rec>(
  items: T[] | null | undefined,
  parentKey = 'parent_id',
  childrenKey = 'children',
  rootParent: unknown = null,
  baseLevel = 0,
): TreeNode[] {
  if (!items || items.length === 0) return [];
  const nodes = new Map<unknown, TreeNode>();
  const roots: TreeNode[] = [];
  for (const item of items) {
    if (!item || !('id' in item) || item.id === undefined) continue;
    const { [childrenKey]: ownChildren, ...members } = item as Rec;
    let node = nodes.get(item.id);
    if (node) {
      Object.assign(node, members);
      if (childrenKey in item) node[childrenKey] = ownChildren;
    } else {
      node = { ...members, [childrenKey]: [], level: baseLevel };
      nodes.set(item.id, node);
    }
    const parent = item[parentKey];
    if (isRootParent(parent, rootParent)) {
      node.level = baseLevel;
      roots.push(node);
    } else {
      let parentNode = nodes.get(parent);
      if (!parentNode) {
        parentNode = { id: parent, [childrenKey]: [], level: baseLevel };
        nodes.set(parent, parentNode);
      }
      (parentNode[childrenKey] as TreeNode[]).push(node);
    }
  }
  const setLevels = (list: unknown, level: number, seen: Set<TreeNode>) => {
    if (!Array.isArray(list)) return;
    for (const node of list as TreeNode[]) {
      // A cycle in the records must not loop forever.
      if (!node || typeof node !== 'object' || seen.has(node)) continue;
      seen.add(node);
      node.level = level;
      setLevels(node[childrenKey], level + 1, seen);
    }
  };
  setLevels(roots, baseLevel, new Set());
  return roots;
}

export function tree2List(
  roots: TreeNode[] | null | undefined,
  parentKey = 'parent_id',
  childrenKey = 'children',
  _rootParent: unknown = null,
  keepChildren = false,
): TreeNode[] {
  if (!roots || roots.length === 0) return [];
  const out: TreeNode[] = [];
  const used = new Set<unknown>();
  let counter = 0;
  const nextId = () => {
    let id: string;
    do {
      counter += 1;
      id = `__gen_id_${counter}`;
    } while (used.has(id));
    return id;
  };
  const visit = (node: TreeNode, level: number, parentId: unknown, isRoot: boolean) => {
    const { [childrenKey]: children, ...members } = node;
    const own = node.id;
    const id = own !== undefined && own !== null && !used.has(own) ? own : nextId();
    used.add(id);
    const record: TreeNode = { ...members, ...(keepChildren ? { [childrenKey]: children } : {}), id, level };
    if (!isRoot && !(parentKey in node)) record[parentKey] = parentId;
    out.push(record);
    if (Array.isArray(children)) {
      for (const child of children as TreeNode[]) if (child) visit(child, level + 1, id, false);
    }
  };
  for (const root of roots) if (root) visit(root, 0, null, true);
  return out;
}

// ---- search event tree ---------------------------------------------------------------------

export interface StepEvent extends Rec {
  name?: string;
  created_at?: string | number;
  metadata?: Rec | null;
  data?: { content?: unknown; metadata?: Rec | null } | null;
}

export interface StepNode extends Rec {
  runId?: string;
  start?: StepEvent | null;
  end?: StepEvent | null;
  children?: StepNode[];
  error?: unknown;
}

// ---- verification outcome ------------------------------------------------------------------

export function getLumaroNumberVersion(text: string | null | undefined): number | null {
  if (text === null || text === undefined) return null;
  const raw = String(text).replace('Lumaro-', '');
  if (raw.trim() === '') return null;
  const n = Number(raw);
  return Number.isNaN(n) ? null : n;
}

type Format = 'first' | 'second' | 'none';

function formatOf(endEvent: StepEvent, versions: number[] = getLumaroVersion()): Format {
  const lumaro = endEvent.metadata?.lumaro;
  const v = getLumaroNumberVersion(typeof lumaro === 'string' ? lumaro : lumaro == null ? null : String(lumaro));
  if (v === null || v === versions[0]) return 'first';
  if (versions.length > 0 && versions[versions.length - 1] <= v) return 'second';
  return 'none';
}

interface Criterion {
  name?: string;
  description?: string;
  type?: string;
}
interface Assessment {
  criterion_id?: string;
  assessment?: string;
}

const criteriaOf = (event: StepEvent): Criterion[] => {
  const list = event.data?.metadata?.criteria;
  return Array.isArray(list) ? (list as Criterion[]) : [];
};
const criterionName = (c: Criterion | undefined) => c?.description || c?.name || '';
const supports = (a: Assessment) => a?.assessment === 'support' || a?.assessment === 'somewhat_support';

// A supporting assessment whose criterion is not about time; a number past the list still counts.
function partialCriterion(a: Assessment, criteria: Criterion[]): { counts: boolean; name: string } {
  if (!supports(a)) return { counts: false, name: '' };
  const match = /^criterion_(.*)$/.exec(String(a.criterion_id ?? ''));
  const n = match ? Number(match[1]) : Number.NaN;
  if (!match || match[1].trim() === '' || !Number.isInteger(n)) return { counts: false, name: '' };
  const criterion = criteria[n - 1];
  if (criterion && criterion.type === 'time') return { counts: false, name: '' };
  return { counts: true, name: criterionName(criterion) };
}

const parsed = (event: StepEvent): Rec | null => {
  const value = extractJsonFromMarkdown<Rec>(event.data?.content);
  return value && typeof value === 'object' ? value : null;
};

const assessmentsOf = (j: Rec | null): Assessment[] | null =>
  j && Array.isArray(j.criteria_assessment) ? (j.criteria_assessment as Assessment[]) : null;

type SecondOutcome = { level: 'perfect' | 'partial' | 'no'; names: string[] | null };

function secondFormatOutcome(list: Assessment[], criteria: Criterion[]): SecondOutcome {
  const all = criteria.map(criterionName);
  if (list.length === 1) {
    const a = list[0]?.assessment;
    if (a === 'support') return { level: 'perfect', names: all };
    if (a === 'somewhat_support') return { level: 'partial', names: all };
    return { level: 'no', names: null };
  }
  if (list.length > 0 && list.every((a) => a?.assessment === 'support')) return { level: 'perfect', names: all };
  if (list.some(supports)) {
    const partial = list.map((a) => partialCriterion(a, criteria)).filter((p) => p.counts);
    if (partial.length > 0) return { level: 'partial', names: partial.map((p) => p.name) };
  }
  return { level: 'no', names: null };
}

const lowerMatches = (j: Rec | null) => (j && typeof j.matches === 'string' ? j.matches.toLowerCase() : undefined);

export function isVerification(node: StepNode | null | undefined): boolean {
  const end = node?.end;
  if (!end) return false;
  const format = formatOf(end);
  const j = parsed(end);
  if (format === 'first') {
    const matches = lowerMatches(j);
    return end.name === 'verification' && !!j && matches !== undefined && matches !== 'no';
  }
  if (format === 'second') {
    const list = assessmentsOf(j);
    if (!list) return false;
    return secondFormatOutcome(list, criteriaOf(end)).level !== 'no';
  }
  return false;
}

export interface VerificationContent {
  content: string;
  criteria?: unknown;
  match: 'yes' | 'no';
  matchLevel?: 'perfect' | 'partial' | 'no';
  nodeId: string | undefined;
  node: StepNode;
  timestamp: string | number;
}

const stampOf = (end: StepEvent) => end.created_at ?? new Date().toISOString();

export function getVerificationContent(node: StepNode | null | undefined): VerificationContent | null {
  const end = node?.end;
  if (!node || !end || end.name !== 'verification') return null;
  const format = formatOf(end);
  const j = parsed(end);
  const base = { nodeId: node.runId, node, timestamp: stampOf(end), match: 'yes' as const };
  if (format === 'first') {
    const matches = lowerMatches(j);
    const level = matches === 'yes' ? 'perfect' : matches === 'partial' ? 'partial' : null;
    if (!level) return null;
    return { ...base, content: String(j?.reasoning ?? ''), criteria: end.data?.metadata?.criteria, matchLevel: level };
  }
  if (format === 'second') {
    const list = assessmentsOf(j);
    if (!list) return null;
    const outcome = secondFormatOutcome(list, criteriaOf(end));
    if (outcome.level === 'no') return null;
    return { ...base, content: String(j?.summary ?? ''), criteria: outcome.names, matchLevel: outcome.level };
  }
  return null;
}

export function getAllVerificationContent(node: StepNode | null | undefined): VerificationContent | null {
  const end = node?.end;
  if (!node || !end || end.name !== 'verification') return null;
  const format = formatOf(end);
  const j = parsed(end);
  const base = { nodeId: node.runId, node, timestamp: stampOf(end) };
  if (format === 'first') {
    const matches = lowerMatches(j);
    const match = matches === 'yes' || matches === 'partial' ? 'yes' : 'no';
    const level = matches === 'yes' ? 'perfect' : matches === 'partial' ? 'partial' : matches === 'no' ? 'no' : undefined;
    const record: VerificationContent = { ...base, content: String(j?.reasoning ?? ''), match };
    if (level) record.matchLevel = level;
    return record;
  }
  if (format === 'second') {
    const list = assessmentsOf(j);
    if (!list) return null;
    const { level } = secondFormatOutcome(list, criteriaOf(end));
    return { ...base, content: String(j?.summary ?? ''), match: level === 'no' ? 'no' : 'yes', matchLevel: level };
  }
  return null;
}

export function getAllVerificationContents(round: { rootNode?: StepNode | null } | null | undefined) {
  const out: VerificationContent[] = [];
  const walk = (node: StepNode | null | undefined) => {
    if (!node) return;
    if (node.end) {
      const content = getVerificationContent(node);
      if (content) out.push(content);
    }
    for (const child of node.children ?? []) walk(child);
  };
  walk(round?.rootNode);
  return out;
}

export function getSummaryVerification(record: { metadata?: Rec | null } | null | undefined): unknown {
  const metadata = record?.metadata;
  if (!metadata) return null;
  const modelVersion = metadata.model_version as string | null | undefined;
  const summary = (metadata.summary as string | null | undefined) ?? '';
  const version = getLumaroNumberVersion(modelVersion ?? null);
  if ((version === null || !modelVersion) && !summary) {
    const first = Array.isArray(metadata.criteria_assessment) ? metadata.criteria_assessment[0] : undefined;
    return (first as { explanation?: unknown } | undefined)?.explanation ?? null;
  }
  if (summary && !modelVersion) return summary;
  const versions = getLumaroVersion();
  const last = versions[versions.length - 1];
  return last !== undefined && version !== null && last <= version ? summary : null;
}
