// Which recent-sessions list the sidebar shows below the menu, by the clean path.
export type HistorySlot = 'search' | 'survey' | 'libraryChat' | 'librarySurvey' | 'inspiration';

export const HISTORY_SLOTS: { slot: HistorySlot; prefixes: string[] }[] = [
  { slot: 'search', prefixes: ['/app/search'] },
  { slot: 'survey', prefixes: ['/app/survey'] },
  { slot: 'libraryChat', prefixes: ['/app/chat', '/app/scholar-qa'] },
  { slot: 'librarySurvey', prefixes: ['/app/library/survey'] },
  { slot: 'inspiration', prefixes: ['/app/agent'] },
];

export const shownHistorySlots = (cleanPath: string): HistorySlot[] =>
  HISTORY_SLOTS.filter(({ prefixes }) => prefixes.some((prefix) => cleanPath.startsWith(prefix))).map(({ slot }) => slot);

export type ContentAreaKind = 'feeds' | 'library' | 'projects' | null;

export function contentAreaKind(cleanPath: string): ContentAreaKind {
  if (cleanPath === '/app/ai-feeds' || cleanPath === '/app/ai-feeds/management') return 'feeds';
  if (cleanPath.startsWith('/app/library') && !cleanPath.startsWith('/app/library/survey')) return 'library';
  if (cleanPath.startsWith('/app/project')) return 'projects';
  return null;
}
