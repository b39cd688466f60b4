// Agent workflows under one base path: idea discovery, the universal agent and paper reproduction.
import { API_BASE_URL, HTTP_PREFIX, httpClient } from '../httpClient';
import { isRunRecordText } from '../streamEvents';
import { enc, type Rec } from './pathParam';

export const BASE_PATH = 'paperbypass';

export interface ActivityHandlers {
  onMessage?: (message: unknown) => void;
  onTaskUpdate?: (message: unknown) => void;
  onDone?: (text: string) => void;
  onError?: (error: Error) => void;
}

export interface JsonMessageHandlers {
  onMessage?: (message: unknown) => void;
  onError?: (error: Error) => void;
}

export interface LogHandlers {
  onLog?: (text: string) => void;
  onDone?: (text: string) => void;
  onError?: (error: Error) => void;
}

function formWithFile(file: Blob): FormData {
  const form = new FormData();
  form.append('file', file);
  return form;
}

/**
 * Command output (a terminal, remote command runs) may stay quiet for as long as a command runs:
 * those streams have no idle limit. Activity streams report the job's steps and keep the client's
 * idle limit, so a connection that stopped delivering ends as a failure the page can tell.
 */
const FOLLOW_OUTPUT = { idleTimeoutMs: 0 } as const;

/** Whether an activity entry is only the run or end record handed on as a plain message. */
export const isRunRecordEntry = (entry: unknown): boolean =>
  !!entry && typeof entry === 'object' && (entry as { type?: unknown }).type === 'message' && isRunRecordText((entry as { message?: unknown }).message);

/** The error of an activity stream that sent only broken records: nothing of it could be read. */
export const ACTIVITY_UNREADABLE_MESSAGE = 'The activity stream sent no readable record';

/** A payload that opens like a JSON record but does not parse: a broken record, not a plain line. */
const isBrokenRecord = (payload: string) => payload.startsWith('{') || payload.startsWith('[{');

/**
 * Activity streams: task updates and activities as JSON; other text becomes a plain message. Only
 * an event stream is read (an HTML page or JSON body in its place fails), and a broken record is
 * dropped rather than shown as text; a stream that brought nothing but broken records fails with
 * `ACTIVITY_UNREADABLE_MESSAGE` (a stream whose lines end in bare carriage returns arrives so).
 */
async function subscribeActivityStream(path: string, handlers: ActivityHandlers, signal?: AbortSignal) {
  let readable = 0;
  let broken = 0;
  const result = await httpClient.requestSSE({
    path,
    method: 'GET',
    signal,
    eventStreamOnly: true,
    onError: handlers.onError,
    onEnd: handlers.onDone,
    onEvent: (event) => {
      if (event.kind === 'text' && isBrokenRecord(event.payload)) {
        broken += 1;
        console.warn('Activity stream: a broken record was dropped');
        return;
      }
      readable += 1;
      if (event.kind !== 'record' && event.kind !== 'history') {
        handlers.onMessage?.({ type: 'message', message: event.payload });
        return;
      }
      const message = event.record;
      if (message && typeof message === 'object' && 'task' in message) handlers.onTaskUpdate?.(message);
      else handlers.onMessage?.(message);
    },
  });
  if (result.outcome !== 'ended' || readable > 0 || broken === 0) return result;
  handlers.onError?.(new Error(ACTIVITY_UNREADABLE_MESSAGE));
  return { ...result, outcome: 'failed' as const };
}

export const discoveryService = {
  uploadFile: (file: Blob) => httpClient.post('upload', formWithFile(file)),
  createWorkflow: (record: Rec) => httpClient.post(`${BASE_PATH}/workflows`, record),
  getWorkflow: (id: string) => httpClient.get(`${BASE_PATH}/workflows/${enc(id)}`),
  getWorkflowHistory: (params?: Rec) => httpClient.get(`${BASE_PATH}/workflows`, params),
  deleteWorkflow: (id: string) => httpClient.delete(`${BASE_PATH}/workflows/${enc(id)}`),
};

interface WorkflowTask {
  id?: unknown;
  status?: unknown;
  output?: { artifacts?: unknown[] } | null;
  context?: { artifacts?: unknown[] } | null;
}

export interface InspirationWorkflow {
  id: unknown;
  title: string;
  status: unknown;
  taskId: unknown;
  runTask: WorkflowTask | undefined;
  artifacts: unknown[];
  createdAt: unknown;
  updatedAt: unknown;
  shared: boolean;
  ownerUserId: unknown;
  workflowType: unknown;
}

export function mapInspirationWorkflow(record: Rec): InspirationWorkflow {
  const runTask = (record.runTask ?? undefined) as WorkflowTask | undefined;
  const status = runTask?.status ?? null;
  const output = runTask?.output?.artifacts;
  const finished = status === 'done' || status === 'failed';
  return {
    id: record.workflowId,
    title: typeof record.title === 'string' ? record.title : '',
    status,
    taskId: runTask?.id ?? null,
    runTask,
    artifacts: finished && Array.isArray(output) && output.length > 0 ? output : (runTask?.context?.artifacts ?? []),
    createdAt: record.createdAt,
    updatedAt: record.updatedAt,
    shared: record.shared === undefined || record.shared === null ? false : !!record.shared,
    ownerUserId: record.ownerUserId,
    workflowType: record.workflowType,
  };
}

export function mapInspirationCreateResult(record: Rec) {
  return { workflowId: record.workflowId, taskId: record.taskId, literatureTaskId: record.literatureTaskId ?? null };
}

export const inspirationService = {
  createWorkflow: async (record: Rec = {}) =>
    mapInspirationCreateResult(
      await httpClient.post<Rec>(`${BASE_PATH}/workflows`, { ...record, type: record.type ?? 'universal_agent' }),
    ),
  getWorkflowList: (page = 1, pageSize = 100) =>
    httpClient.get(
      `${BASE_PATH}/workflows?page=${enc(page)}&pageSize=${enc(pageSize)}&type=universal_agent,universal_agent_deepseek`,
    ),
  getWorkflowDetail: async (id: string) =>
    mapInspirationWorkflow(await httpClient.get<Rec>(`${BASE_PATH}/workflows/${enc(id)}`)),
  subscribeActivities: (id: string, handlers: ActivityHandlers, signal?: AbortSignal) =>
    subscribeActivityStream(`${BASE_PATH}/workflows/${enc(id)}/universal-agent/activities/stream`, handlers, signal),
  updatePlan: (taskId: string, plan: unknown) => httpClient.put(`${BASE_PATH}/tasks/${enc(taskId)}/plan`, { plan }),
  subscribeGPUSSHExec: (taskId: string, sessionId: string, handlers: JsonMessageHandlers, signal?: AbortSignal) =>
    httpClient.requestSSE({
      path: `${BASE_PATH}/tasks/${enc(taskId)}/gpu-sessions/${enc(sessionId)}/ssh-exec/stream`,
      method: 'GET',
      ...FOLLOW_OUTPUT,
      signal,
      onError: handlers.onError,
      onEvent: (event) => {
        if (event.kind === 'record' || event.kind === 'history') handlers.onMessage?.(event.record);
      },
    }),
  sendMessage: (taskId: string, message: string) =>
    httpClient.post(`${BASE_PATH}/tasks/${enc(taskId)}/interrupt`, { message }),
  answerQuestion: (taskId: string, questionId: string, answers: unknown) =>
    httpClient.post(`${BASE_PATH}/tasks/${enc(taskId)}/respond`, { question_id: questionId, answers }),
  terminateTask: (id: string) => httpClient.post(`${BASE_PATH}/workflows/${enc(id)}/terminate`, {}),
  resumeTask: (id: string, pausedTaskId: string) =>
    httpClient.post(`${BASE_PATH}/workflows/${enc(id)}/universal-agent/resume`, { pausedTaskId }),
  uploadFile: (id: string, file: Blob) =>
    httpClient.post(`${BASE_PATH}/workflows/${enc(id)}/universal-agent/upload`, formWithFile(file)),
  getWorkflowDirectory: (id: string) => httpClient.get(`${BASE_PATH}/files/workflow-directory?workflowId=${enc(id)}`),
  updateSharing: (id: string, shared: boolean) =>
    httpClient.patch(`${BASE_PATH}/workflows/${enc(id)}/sharing`, { shared }),
};

const absoluteServiceAddress = (path: string) => `${API_BASE_URL}${HTTP_PREFIX}/${path}`;

export const tavrixService = {
  uploadFile: (file: Blob) => httpClient.post(`${BASE_PATH}/upload`, formWithFile(file)),
  getUploadStatus: (id: string) => httpClient.get(`${BASE_PATH}/upload/status/${enc(id)}`),
  getUploadStream: (path: string, token?: string) =>
    `/${BASE_PATH}/upload/stream?path=${enc(path)}${token ? `&token=${enc(token)}` : ''}`,
  createWorkflow: (record: Rec) => httpClient.post(`${BASE_PATH}/workflows`, record),
  getWorkflowList: (page = 1, pageSize = 20) =>
    httpClient.get(`${BASE_PATH}/workflows?page=${enc(page)}&pageSize=${enc(pageSize)}&type=tavrix`),
  getWorkflowStatus: (id: string) => httpClient.get(`${BASE_PATH}/workflows/${enc(id)}`),
  deleteWorkflow: (id: string) => httpClient.delete(`${BASE_PATH}/workflows/${enc(id)}`),
  startReproduction: (id: string, record: Rec) =>
    httpClient.post(`${BASE_PATH}/workflows/${enc(id)}/reproduction-run`, record),
  updatePlan: (taskId: string, record: Rec) => httpClient.put(`${BASE_PATH}/tasks/${enc(taskId)}/plan`, record),
  pauseTask: (taskId: string) => httpClient.post(`${BASE_PATH}/tasks/${enc(taskId)}/pause`, {}),
  interruptTask: (taskId: string, message: string) =>
    httpClient.post(`${BASE_PATH}/tasks/${enc(taskId)}/interrupt`, { message }),
  respondToQuestion: (taskId: string, questionId: string, answers: unknown) =>
    httpClient.post(`${BASE_PATH}/tasks/${enc(taskId)}/respond`, { question_id: questionId, answers }),
  subscribeActivities: (taskId: string, handlers: ActivityHandlers, signal?: AbortSignal) =>
    subscribeActivityStream(`${BASE_PATH}/tasks/${enc(taskId)}/activities/stream`, handlers, signal),
  subscribeTerminalLogs: (taskId: string, handlers: LogHandlers, signal?: AbortSignal) =>
    httpClient.requestSSE({
      path: `${BASE_PATH}/tasks/${enc(taskId)}/logs`,
      method: 'GET',
      ...FOLLOW_OUTPUT,
      signal,
      onError: handlers.onError,
      onEnd: handlers.onDone,
      onEvent: (event) => handlers.onLog?.(event.payload),
    }),
  getDownloadToken: (taskId: string, key = 'artifacts') =>
    httpClient.get(`${BASE_PATH}/tasks/${enc(taskId)}/download?key=${enc(key)}`),
  getDownloadStreamUrl: (taskId: string, key: string, token: string) =>
    absoluteServiceAddress(`${BASE_PATH}/tasks/${enc(taskId)}/stream?key=${enc(key)}&token=${enc(token)}`),
  linkExperimentToProject: (experimentId: string, projectId: string, title: string) =>
    httpClient.post('kb/project/experiment/create', { experiment_id: experimentId, project_id: projectId, title }),
  getFileDirectory: () => httpClient.get(`${BASE_PATH}/files/directory`),
  getFileStreamUrl: (path: string) => httpClient.get(`${BASE_PATH}/files/stream-url?path=${enc(path)}`),
  getFileStreamPath: (path: string, token: string) =>
    absoluteServiceAddress(`${BASE_PATH}/files/stream?path=${enc(path)}&token=${enc(token)}`),
};
