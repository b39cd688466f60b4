// The idea-discovery prompt, the estimated progress and the reference-file rules.
import { IDEA_PROMPT } from '../../i18n/locales/zh/requestWords';
import { IDEA_PROGRESS_CACHE_KEY, readIdeaProgressCache, type IdeaProgressEntry } from '../../store/storedKeys';

// The cache is written by the store's persistence listeners (storedKeyActions.ideaProgress).
export const PROGRESS_CACHE_KEY = IDEA_PROGRESS_CACHE_KEY;
export const readProgressCache = readIdeaProgressCache;
export const DEFAULT_TASK_DURATION = 1_200_000;
export const MAX_REFERENCE_FILES = 3;
export const MAX_REFERENCE_SIZE = 10 * 1024 * 1024;

export interface IdeaFormValues {
  researchTitle?: string;
  problemDefinition?: string;
  contributionType?: string;
  skillBackground?: string;
  avoidDirections?: string;
}

/** The hidden prompt: a language line, then each filled field under its heading. */
export function composeUserPrompt(values: IdeaFormValues, language: string): string {
  const languageLine = language.startsWith('zh')
    ? IDEA_PROMPT.answerInChinese
    : 'Please answer in English, even if my prompt is in Chinese.\n';
  const sections: Array<[string, string | undefined]> = [
    [IDEA_PROMPT.researchTitle, values.researchTitle],
    [IDEA_PROMPT.problemDefinition, values.problemDefinition],
    [IDEA_PROMPT.contributionType, values.contributionType],
    [IDEA_PROMPT.skillBackground, values.skillBackground],
    [IDEA_PROMPT.avoidDirections, values.avoidDirections],
  ];
  const lines = [languageLine];
  for (const [heading, value] of sections) {
    if (value && value.trim()) lines.push(`${heading}\n${value}`);
  }
  return lines.join(' \n\n ');
}

/** The history title: the text between the second and third "#" of the prompt. */
export function historyTitle(userPrompt: string | undefined, title: string | undefined): string {
  const parts = String(userPrompt ?? '').split('#');
  const between = parts.length >= 4 ? parts[2].trim() : '';
  return between || title || 'Idea Discovery';
}

export type ProgressEntry = IdeaProgressEntry;

export function newProgressEntry(now: number): ProgressEntry {
  return { startTime: now, endTime: now + DEFAULT_TASK_DURATION, progress: 0 };
}

/** The estimated progress: elapsed share of the expected time up to 95 %, never below what was stored. */
export function estimateProgress(entry: ProgressEntry, now: number): number {
  const span = entry.endTime - entry.startTime;
  const estimate = span > 0 ? Math.min(Math.floor(((now - entry.startTime) / span) * 95), 95) : 95;
  return Math.max(entry.progress ?? 0, estimate);
}

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ['KB', 'MB', 'GB'];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

export type SelectionProblem = 'tooMany' | 'tooLarge' | null;

/** Whether a new selection may join the files already listed. */
export function checkSelection(incoming: Array<{ size: number }>, listed: number): SelectionProblem {
  if (incoming.length + listed > MAX_REFERENCE_FILES) return 'tooMany';
  if (incoming.some((file) => file.size > MAX_REFERENCE_SIZE)) return 'tooLarge';
  return null;
}

/** The plan's title: the text of a first line that is a level-one heading. */
export function planTitle(plan: string): string {
  const first = plan.split('\n')[0] ?? '';
  return /^# \S/.test(first) ? first.slice(2).trim() : '';
}
