// Which kind of session list a dialog acts on, decided by the current path.
import { checkIsAppChat, checkIsScholarQA } from '../../../utils/events';

export const isChatSessionPath = (path: string): boolean => checkIsAppChat(path) || checkIsScholarQA(path);

/** Categories the clear-all dialog clears and reloads. */
export const clearCategoriesFor = (path: string): string[] =>
  isChatSessionPath(path) ? ['chat'] : ['search', 'quick_search', 'onboarding', 'survey'];

/** Where the clear-all dialog lands afterwards. */
export function landingAfterClear(path: string): string {
  if (checkIsScholarQA(path)) return '/app/scholar-qa';
  if (checkIsAppChat(path)) return '/app/chat';
  return '/app/search';
}

/** A session's display title: its name, else its title; blank or "unnamedConversation" reads as unnamed. */
export function displayTitle(session: { name?: unknown; title?: unknown }, unnamed: string): string {
  const text = typeof session.name === 'string' && session.name ? session.name : session.title;
  if (typeof text !== 'string' || text.trim() === '' || text === 'unnamedConversation') return unnamed;
  return text;
}
