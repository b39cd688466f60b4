// Which kind of session list a dialog acts on, decided by the current path.
import { checkIsAppChat, checkIsScholarQA } from '../../../utils/appPaths';

export const isChatSessionPath = (path: string): boolean => checkIsAppChat(path) || checkIsScholarQA(path);

/** The library's review pages: their list holds library review sessions, kept with the chat sessions. */
export const isLibrarySurveyPath = (path: string): boolean => path.startsWith('/app/library/survey');

/** Whether the dialogs act on the library's sessions (chats and library reviews) rather than searches. */
export const actsOnLibrarySessions = (path: string): boolean => isChatSessionPath(path) || isLibrarySurveyPath(path);

/** Categories the clear-all dialog clears and reloads. */
export function clearCategoriesFor(path: string): string[] {
  if (isChatSessionPath(path)) return ['chat'];
  if (isLibrarySurveyPath(path)) return ['survey'];
  return ['search', 'quick_search', 'onboarding', 'survey'];
}

/** Where the clear-all dialog lands afterwards; the library's review pages lead to the search entry. */
export function landingAfterClear(path: string): string {
  if (checkIsScholarQA(path)) return '/app/scholar-qa';
  if (checkIsAppChat(path)) return '/app/chat';
  return '/app/search';
}

/** Where deleting the open session leads: the library chat entry from a library chat, else the search entry. */
export const landingAfterDelete = (path: string): string => (checkIsAppChat(path) ? '/app/chat' : '/app/search');

/** A session's display title: its name, else its title; blank or "unnamedConversation" reads as unnamed. */
export function displayTitle(session: { name?: unknown; title?: unknown }, unnamed: string): string {
  const text = typeof session.name === 'string' && session.name ? session.name : session.title;
  if (typeof text !== 'string' || text.trim() === '' || text === 'unnamedConversation') return unnamed;
  return text;
}
