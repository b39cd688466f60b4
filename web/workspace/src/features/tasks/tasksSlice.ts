// The search plan of the task panel: as the service produced it and as the user edits it.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { chatSelectors } from '../../entities/chat';
import type { ChatReads, ChatSessionState, SearchRound } from '../../entities/chat';
import { sessionSelectors } from '../../entities/session';

export interface SearchPlan {
  criteria: unknown[];
  search_queries: unknown[];
  original_query: string;
}

export const emptyPlan = (): SearchPlan => ({ criteria: [], search_queries: [], original_query: '' });

export interface SessionUi {
  outerExpanded: boolean;
  expandedSections: { tasks: boolean; criteria: boolean };
  showAll: { tasks: boolean; criteria: boolean };
}

export const defaultSessionUi = (): SessionUi => ({
  outerExpanded: true,
  expandedSections: { tasks: true, criteria: true },
  showAll: { tasks: true, criteria: true },
});

export interface TasksState {
  origin: SearchPlan;
  current: SearchPlan;
  isDirty: boolean;
  sessionCache: Record<string, { current: SearchPlan; isDirty: boolean }>;
  sessionUiCache: Record<string, SessionUi>;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithTasks {
  tasks: TasksState;
}

const initialState: TasksState = {
  origin: emptyPlan(),
  current: emptyPlan(),
  isDirty: false,
  sessionCache: {},
  sessionUiCache: {},
};

type PartialUi = { outerExpanded?: unknown; expandedSections?: Record<string, unknown>; showAll?: Record<string, unknown> };

const pickBoolean = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

export const tasksSlice = createSlice({
  name: 'tasks',
  initialState,
  reducers: {
    setOrigin(state, action: PayloadAction<SearchPlan>) {
      state.origin = action.payload;
      state.current = action.payload;
      state.isDirty = false;
    },
    updateCurrent(state, action: PayloadAction<Partial<SearchPlan>>) {
      state.current = { ...state.current, ...action.payload };
      state.isDirty = JSON.stringify(state.current) !== JSON.stringify(state.origin);
    },
    resetToOrigin(state) {
      state.current = state.origin;
      state.isDirty = false;
    },
    cacheSession(state, action: PayloadAction<{ sessionId?: string; current?: SearchPlan; isDirty?: boolean }>) {
      const { sessionId, current, isDirty } = action.payload;
      if (!sessionId) return;
      state.sessionCache[sessionId] = { current: current ?? state.current, isDirty: isDirty ?? state.isDirty };
    },
    updateSessionUi(state, action: PayloadAction<{ sessionId?: string; ui: PartialUi }>) {
      const { sessionId, ui } = action.payload;
      if (!sessionId) return;
      const base = state.sessionUiCache[sessionId] ?? defaultSessionUi();
      state.sessionUiCache[sessionId] = {
        outerExpanded: pickBoolean(ui?.outerExpanded, base.outerExpanded),
        expandedSections: {
          tasks: pickBoolean(ui?.expandedSections?.tasks, base.expandedSections.tasks),
          criteria: pickBoolean(ui?.expandedSections?.criteria, base.expandedSections.criteria),
        },
        showAll: {
          tasks: pickBoolean(ui?.showAll?.tasks, base.showAll.tasks),
          criteria: pickBoolean(ui?.showAll?.criteria, base.showAll.criteria),
        },
      };
    },
  },
});

/** What the selectors read: the plan's own slice, the open search round and the library chat's sessions. */
export type TasksReads = WithTasks & ChatReads & { libraryChat: { chatSessions: Record<string, unknown> } };

function libraryChatRound(state: TasksReads): SearchRound | null {
  const id = sessionSelectors.currentSessionId(state);
  const sessions = (state.libraryChat?.chatSessions ?? {}) as Record<string, ChatSessionState>;
  const session = id === null ? undefined : sessions[id];
  return session?.rounds?.find((round) => round.id === session.currentRoundId) ?? null;
}

const asRecord = (value: unknown): Record<string, unknown> =>
  value && typeof value === 'object' ? (value as Record<string, unknown>) : {};

/** The plan of the open round's search step, read from its end record. */
function getCurrentTask(state: TasksReads, isLibraryChat = false): SearchPlan | null {
  const round = isLibraryChat ? libraryChatRound(state) : chatSelectors.getCurrentRound(state);
  if (!round) return null;
  const children = round.rootNode.children;
  const node = isLibraryChat ? children[0] : children.find((child) => child.end?.name === 'search_verify_agent');
  const end = node?.end;
  if (!end) return null;
  const content = asRecord(end.data?.content);
  const meta = asRecord(content.metadata);
  const query = [meta.original_query, meta.original_message, content.original_query, end.metadata?.original_message].find(
    (value) => value !== undefined && value !== null,
  );
  return {
    criteria: Array.isArray(meta.criteria) ? meta.criteria : [],
    search_queries: Array.isArray(content.tasks) ? content.tasks : [],
    original_query: typeof query === 'string' ? query : '',
  };
}

const DEFAULT_UI = defaultSessionUi();

const getSessionUi = (roundId?: string) => (state: TasksReads): SessionUi => {
  const id = roundId ?? chatSelectors.getCurrentRound(state)?.id;
  return (id && state.tasks.sessionUiCache[id]) || DEFAULT_UI;
};

export const tasksSelectors = { getCurrentTask, getSessionUi };

export const tasksActions = tasksSlice.actions;
export const tasksReducer = tasksSlice.reducer;
