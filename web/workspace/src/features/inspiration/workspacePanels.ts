// Rules of the agent workspace's panels: which artifact tabs exist and which one is selected,
// preview types, the file tree, fresh file addresses, the SSH details and console, the share link,
// and what a failed download says.
import { statusOf } from '../../api';

/** The notice of a failed download: that it failed and why (the file server's status, or no answer). */
export function downloadFailureText(t: (key: string, values?: Record<string, unknown>) => string, error: unknown): string {
  const status = statusOf(error);
  return status ? t('inspiration.detail.downloadFailed.status', { status }) : t('inspiration.detail.downloadFailed.noAnswer');
}

export interface PlanArtifact {
  id: string;
  type: 'plan';
  url?: string;
  file_type?: string;
  content?: string;
}

export interface SearchArtifact {
  id: string;
  type: 'search';
  session_uuid?: string;
  run_id?: string;
  query?: string;
  label?: string;
}

export interface GpuSessionArtifact {
  id: string;
  type: 'gpu_session';
  label?: string;
  url?: string;
  gpu_info?: { gpu_name?: string; cuda_v?: number };
  deployment?: { status?: string; containers?: { info?: { ssh_command?: string; root_password?: string } }[] };
  repro_result?: { artifacts_url?: string; summary?: string };
  ssh?: { host?: string; username?: string; port?: number | string; password?: string };
}

export type Artifact = PlanArtifact | SearchArtifact | GpuSessionArtifact | { id: string; type: string };

const SHOWN_TYPES = new Set(['plan', 'search', 'gpu_session']);

/** The artifacts that get a tab of their own (literature ones do not). */
export function visibleArtifacts(list: unknown): Artifact[] {
  if (!Array.isArray(list)) return [];
  return list.filter(
    (entry): entry is Artifact =>
      Boolean(entry) && typeof entry === 'object' && SHOWN_TYPES.has(String((entry as Artifact).type)) && (entry as Artifact).id != null,
  );
}

export const artifactTabKey = (artifact: Pick<Artifact, 'id'>) => `artifact-${artifact.id}`;

/**
 * The tab to select when the artifact list changes: the last one when artifacts arrive for the
 * first time, the first new one when more arrive later, else nothing (the user's choice stays).
 */
export function tabForArrivals(before: readonly Artifact[], after: readonly Artifact[]): string | null {
  if (after.length === 0) return null;
  if (before.length === 0) return artifactTabKey(after[after.length - 1]);
  const known = new Set(before.map((artifact) => String(artifact.id)));
  const added = after.find((artifact) => !known.has(String(artifact.id)));
  return added ? artifactTabKey(added) : null;
}

export type FilePreviewType = 'json' | 'pdf' | 'markdown' | 'image' | 'py' | 'db' | 'csv' | 'unsupported';

const TYPE_BY_EXTENSION: Record<string, FilePreviewType> = {
  json: 'json',
  jsonl: 'json',
  pdf: 'pdf',
  md: 'markdown',
  markdown: 'markdown',
  py: 'py',
  pyc: 'py',
  db: 'db',
  csv: 'csv',
  jpg: 'image',
  jpeg: 'image',
  png: 'image',
  gif: 'image',
  webp: 'image',
  svg: 'image',
  bmp: 'image',
};

export function previewTypeOf(name: string): FilePreviewType {
  const dot = name.lastIndexOf('.');
  if (dot < 0) return 'unsupported';
  return TYPE_BY_EXTENSION[name.slice(dot + 1).toLowerCase()] ?? 'unsupported';
}

/**
 * The address with a fresh "t=<ms>" so a changed file is not served from the cache: "?t=" when the
 * address has no query yet, "&t=" when it has one, and always before any fragment.
 */
export function withFreshness(address: string, now: number): string {
  const hash = address.indexOf('#');
  const base = hash >= 0 ? address.slice(0, hash) : address;
  const fragment = hash >= 0 ? address.slice(hash) : '';
  const joiner = base.includes('?') ? (base.endsWith('?') || base.endsWith('&') ? '' : '&') : '?';
  return `${base}${joiner}t=${now}${fragment}`;
}

export interface DirectoryEntry {
  filename: string;
  path: string;
  size?: number;
  ossUrl?: string;
  modifiedAt?: string;
}

export interface TreeNode {
  name: string;
  path: string;
  folder: boolean;
  children: TreeNode[];
  entry?: DirectoryEntry;
}

/** A tree by "/"-separated path segments; every segment but the last is a folder. */
export function buildFileTree(entries: readonly DirectoryEntry[]): TreeNode[] {
  const root: TreeNode = { name: '', path: '', folder: true, children: [] };
  for (const entry of entries) {
    const parts = entry.path.split('/').filter(Boolean);
    if (parts.length === 0) continue;
    let node = root;
    parts.forEach((part, index) => {
      const last = index === parts.length - 1;
      const path = parts.slice(0, index + 1).join('/');
      let child = node.children.find((candidate) => candidate.name === part && candidate.folder === !last);
      if (!child) {
        child = { name: part, path, folder: !last, children: [], entry: last ? entry : undefined };
        node.children.push(child);
      }
      node = child;
    });
  }
  return root.children;
}

/** Local modification time as "YYYY-MM-DD HH:mm:ss". */
export function formatModifiedAt(value: unknown): string {
  if (typeof value !== 'string' && typeof value !== 'number') return '';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

/** The SSH command and password of a GPU session: its `ssh` record first, else the first container. */
export function sshDetails(artifact: GpuSessionArtifact): { command: string; password: string } {
  const ssh = artifact.ssh;
  const container = artifact.deployment?.containers?.[0]?.info;
  const command = ssh?.host && ssh.username ? `ssh ${ssh.username}@${ssh.host} -p ${ssh.port ?? 22}` : (container?.ssh_command ?? '');
  return { command, password: ssh?.password || container?.root_password || '' };
}

export const MASKED_PASSWORD = '••••••••';

export interface SshEvent {
  type?: string;
  phase?: string;
  streamId?: string;
  summary?: string;
  ts?: number | string;
  createdAt?: string;
  detail?: { toolInput?: { command?: string } } | null;
  stdout?: string;
  stderr?: string;
  exit_status?: number | string;
  exitCode?: number | string;
}

export interface ConsoleEntry {
  key: string;
  command: string;
  stdout: string;
  stderr: string;
  exitCode?: number | string;
  time: number;
}

/**
 * Adds one SSH-exec event to the console: only remote tool runs of the GPU runtime count; events of
 * one stream and command extend one entry.
 */
export function mergeSshEvent(entries: ConsoleEntry[], event: SshEvent, artifactId: string, now: number): ConsoleEntry[] {
  if (!event || event.type !== 'tool' || event.phase !== 'gpu_runtime') return entries;
  const command = event.detail?.toolInput?.command || event.summary || '';
  const key = `ssh-${event.streamId || artifactId}-${command}`;
  const exitCode = event.exit_status ?? event.exitCode;
  const index = entries.findIndex((entry) => entry.key === key);
  if (index >= 0) {
    const current = entries[index];
    const merged: ConsoleEntry = {
      ...current,
      stdout: current.stdout + (event.stdout ?? ''),
      stderr: current.stderr + (event.stderr ?? ''),
      exitCode: exitCode ?? current.exitCode,
    };
    return [...entries.slice(0, index), merged, ...entries.slice(index + 1)];
  }
  const stamp = typeof event.ts === 'number' ? event.ts : Date.parse(String(event.ts ?? event.createdAt ?? ''));
  return [...entries, { key, command, stdout: event.stdout ?? '', stderr: event.stderr ?? '', exitCode, time: Number.isNaN(stamp) ? now : stamp }];
}

/** The address copied by Share: the site URL setting when there is one, else this page's origin. */
export function shareAddress(siteUrl: string | null | undefined, origin: string, pathname: string): string {
  const base = siteUrl && /^https?:\/\//i.test(siteUrl) ? siteUrl.replace(/\/+$/, '') : origin;
  return `${base}${pathname}`;
}

/** The quick-start cards of the Features tab, in order; texts under `inspiration.detail.overview`. */
export const FEATURE_CARDS = [
  { key: 'inspiration', prefix: 'inspiration' },
  { key: 'reproduction', prefix: 'repro' },
  { key: 'survey', prefix: 'survey' },
  { key: 'gpu', prefix: 'gpu' },
] as const;
