// Which session the current page shows, and what the lists know of it.
import { base62ToUuid, isUUID } from '../../utils/sessionId';
import type { SessionRecord, SessionState, WithSession } from './sessionSlice';

/** The current session id when no session is open. */
export const ZERO_UUID = '00000000-0000-0000-0000-000000000000';

/** A session id as a UUID: unchanged when it is one, else read as the short base-62 form. */
export function toSessionUuid(id: string | null | undefined): string | null {
  if (id === null || id === undefined) return null;
  if (isUUID(id)) return id;
  try {
    return base62ToUuid(id);
  } catch {
    return id;
  }
}

type SessionIds = Pick<SessionState, 'chat_session_id' | 'search_session_id' | 'pdf_session_id' | 'shared_session_id'>;

/** The open session of the page at `pathname`, by the first rule that matches. */
export function resolveSessionId(pathname: string | undefined, ids: SessionIds): string | null {
  if (typeof pathname !== 'string') return null;
  const p = pathname;
  if (p.startsWith('/app/survey') || p.startsWith('/app/library/survey')) return ids.search_session_id;
  if (p.startsWith('/app/chat') || p.startsWith('/chat') || p.startsWith('/app/scholar-qa/')) return ids.chat_session_id;
  if (p.startsWith('/app/shared')) return ids.shared_session_id;
  if (p.startsWith('/pdf')) return ids.pdf_session_id;
  if (p === '/survey' || p.startsWith('/survey/')) return ids.search_session_id;
  if (p.startsWith('/app/search')) return toSessionUuid(ids.search_session_id ?? '') ?? ZERO_UUID;
  if (p.startsWith('/app/agent/') || p.startsWith('/app/agent-share/')) return ids.search_session_id;
  return null;
}

/**
 * What the selectors read: the session lists and ids, the current address (the route slice) and
 * what the search sessions' histories said of their owner (the chat slice's metadata).
 */
export type SessionReads = WithSession & {
  route: { location: { pathname?: string } };
  chat: { searchMetadata: Record<string, Record<string, unknown>> };
};

const currentSessionId = (state: SessionReads): string | null =>
  resolveSessionId(state.route.location?.pathname, state.session);

const findIn = (list: SessionRecord[] | null, id: string | null) =>
  id === null ? undefined : (list ?? []).find((record) => record.uuid === id);

function currentSession(state: SessionReads): SessionRecord | null {
  const id = toSessionUuid(currentSessionId(state));
  if (id === null) return null;
  return findIn(state.session.searchSessions, id) ?? findIn(state.session.chatSession, id) ?? null;
}

function searchText(state: SessionReads): string {
  return findIn(state.session.searchSessions, state.session.search_session_id)?.title ?? '';
}

function sessionTitle(state: SessionReads): string | null | undefined {
  const id = currentSessionId(state);
  if (id === null) return null;
  return findIn(state.session.searchSessions, id)?.title;
}

function isOwner(state: SessionReads): boolean {
  const id = toSessionUuid(currentSessionId(state));
  if (id === null) return false;
  const list = state.session.searchSessions ?? [];
  if (list.length > 0) return list.some((record) => record.uuid === id);
  const metadata = state.chat.searchMetadata[id];
  return metadata && 'is_owner' in metadata ? !!metadata.is_owner : false;
}

function sessionType(state: SessionReads): 'search' | 'quick_search' | null {
  const id = toSessionUuid(currentSessionId(state));
  const list = state.session.searchSessions ?? [];
  const record = list.length > 0 ? findIn(list, id) : undefined;
  if (record) {
    if (record.category === 'search' || record.category === 'onboarding') return 'search';
    if (record.category === 'quick_search' || record.category === 'fusion_search') return 'quick_search';
  }
  const metadata = id === null ? undefined : state.chat.searchMetadata[id];
  return metadata && 'is_owner' in metadata ? 'search' : null;
}

export const sessionSelectors = { currentSessionId, currentSession, searchText, sessionTitle, isOwner, sessionType };
