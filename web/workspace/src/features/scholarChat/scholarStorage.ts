// The copy of the scholar sessions in browser storage (`tsr_scholar_sessions`, no expiry): bounded
// per session, holding one joined message per streamed answer. Storage failures never reach the
// page: the slice keeps working from memory.
//
// Writes are gathered and land at most once per STORAGE_WRITE_DELAY_MS (and when the page is
// hidden or left): a streamed answer keeps changing its one stored message, and writing the whole
// map synchronously for each of thousands of pieces costs far more than everything else the page
// does with them. Reads see the gathered copy.
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { emptyTaskSession, type TaskSession } from '../../entities/chat';
import { placeMessage, type ScholarMessage } from './scholarMessages';

export const MAX_ROUNDS_PER_SESSION = 30;
export const MAX_MESSAGES_PER_ROUND = 300;
export const STORAGE_WRITE_DELAY_MS = 250;

export type ScholarSession = TaskSession;

export type ScholarSessionMap = Record<string, ScholarSession>;

const isObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

let pending: ScholarSessionMap | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let flushOnHide = false;

/** Writes the gathered copy now. */
export function flushScholarStorage(): void {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  if (pending === null) return;
  const sessions = pending;
  pending = null;
  try {
    StorageTTL.set(STORAGE_KEYS.SCHOLAR_SESSIONS, sessions);
  } catch {
    // quota or a storage that refuses writes: memory keeps the sessions
  }
}

function writeSessions(sessions: ScholarSessionMap): void {
  pending = sessions;
  if (!flushOnHide && typeof window !== 'undefined') {
    flushOnHide = true;
    window.addEventListener('pagehide', flushScholarStorage);
  }
  timer ??= setTimeout(flushScholarStorage, STORAGE_WRITE_DELAY_MS);
}

const readSessions = (): ScholarSessionMap => pending ?? loadScholarSessionsFromStorage();

/** The stored sessions, without entries that are not session records. */
export function loadScholarSessionsFromStorage(): ScholarSessionMap {
  // A copy: the gathered map goes on changing, and the store keeps what it was given.
  if (pending !== null) return JSON.parse(JSON.stringify(pending)) as ScholarSessionMap;
  let stored: unknown;
  try {
    stored = StorageTTL.get(STORAGE_KEYS.SCHOLAR_SESSIONS);
  } catch {
    return {};
  }
  if (!isObject(stored)) return {};
  const sessions: ScholarSessionMap = {};
  for (const [id, record] of Object.entries(stored)) {
    if (!isObject(record) || !isObject(record.rounds) || !Array.isArray(record.roundOrder)) continue;
    sessions[id] = record as unknown as ScholarSession;
  }
  return sessions;
}

export function removeStoredScholarSessions(): void {
  pending = null;
  if (timer !== null) clearTimeout(timer);
  timer = null;
  StorageTTL.remove(STORAGE_KEYS.SCHOLAR_SESSIONS);
}

/** Keeps the last 30 rounds and the last 300 messages of each round (in place). */
export function trimSessionForStorage(session: ScholarSession): ScholarSession {
  if (session.roundOrder.length > MAX_ROUNDS_PER_SESSION) {
    const dropped = session.roundOrder.slice(0, session.roundOrder.length - MAX_ROUNDS_PER_SESSION);
    for (const id of dropped) delete session.rounds[id];
    session.roundOrder = session.roundOrder.slice(-MAX_ROUNDS_PER_SESSION);
  }
  for (const [id, list] of Object.entries(session.rounds)) {
    if (!Array.isArray(list)) delete session.rounds[id];
    else if (list.length > MAX_MESSAGES_PER_ROUND) session.rounds[id] = list.slice(-MAX_MESSAGES_PER_ROUND);
  }
  return session;
}

function ensureRound(session: ScholarSession, roundId: string): void {
  if (!Array.isArray(session.rounds[roundId])) session.rounds[roundId] = [];
  if (!session.roundOrder.includes(roundId)) session.roundOrder.push(roundId);
}

/** Mirrors one kept live message into storage. */
export function persistScholarMessageToStorage(sessionId: string, roundId: string, message: ScholarMessage, now = Date.now()): void {
  try {
    const sessions = readSessions();
    const session = sessions[sessionId] ?? emptyTaskSession(sessionId);
    sessions[sessionId] = session;
    ensureRound(session, roundId);
    session.rounds[roundId] = placeMessage(session.rounds[roundId], message);
    session.currentRoundId = roundId;
    session.latestMessage = message;
    session.latestMessageTs = now;
    trimSessionForStorage(session);
    writeSessions(sessions);
  } catch {
    // the stored copy is a convenience; the slice holds the truth
  }
}

/** An end record adds its run id to the stored round order of its session. */
export function tryHandleDoneForStorage(text: string): void {
  try {
    const record: unknown = JSON.parse(text);
    if (!isObject(record) || !record.uuid || !record.run_id) return;
    const sessions = readSessions();
    const session = sessions[String(record.uuid)];
    if (!session) return;
    const runId = String(record.run_id);
    if (!session.roundOrder.includes(runId)) session.roundOrder.push(runId);
    writeSessions(sessions);
  } catch {
    // not a record this copy can use
  }
}

/** Writes one whole session record (after a history load). */
export function storeScholarSession(session: ScholarSession): void {
  try {
    const sessions = readSessions();
    sessions[session.sessionId] = session;
    writeSessions(sessions);
  } catch {
    // as above
  }
}
