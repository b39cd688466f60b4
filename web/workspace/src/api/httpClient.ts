// The one client of the remote paper service: JSON requests with the service's envelope, and the
// event streams with the book of running work and one open stream per session.
import { getApiBaseUrl, getHttpPrefix, getPosthogKey } from '../config/env';
import { EVENT_BUS_KEY, getGlobalEventBus, type NetworkErrorPayload } from '../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '../lib/storage';
import { DONE_PREFIX, PENDING_PREFIX, SseLineSplitter, parseSseLine } from './sseLineSplitter';

export const API_BASE_URL = typeof window === 'undefined' ? '' : getApiBaseUrl();
export const HTTP_PREFIX = typeof window === 'undefined' ? '/api/v1' : getHttpPrefix();

export type Headers = Record<string, string>;

export interface ApiEnvelope<T = unknown> {
  success: boolean;
  data: T;
  message?: string;
}

export interface RequestRecord {
  path: string;
  method: string;
  data?: unknown;
  headers?: Headers;
  signal?: AbortSignal;
}

export interface StreamCallbacks {
  onMessage?: (payload: string) => void;
  onError?: (error: Error) => void;
  onStart?: (text: string) => void;
  onEnd?: (text: string) => void;
}

export interface StreamOptions extends StreamCallbacks {
  headers?: Headers;
  signal?: AbortSignal;
}

export interface StreamRecord extends StreamOptions {
  path: string;
  method?: string;
  data?: unknown;
}

/**
 * How a stream ended: "ended" (the body finished), "failed" (onError was called) or "aborted".
 * `doneReceived` tells whether a "[DONE]:" record came; a stream that ends or fails without one
 * leaves nothing of its own booked as running, and its caller clears its own running state.
 */
export interface StreamOutcome {
  outcome: 'ended' | 'failed' | 'aborted';
  doneReceived: boolean;
}

export interface PendingRunRecord {
  uuid: string;
  run_id?: string;
  runId?: string;
  category?: string;
  [member: string]: unknown;
}

export interface UuidQueue {
  uuid: string;
  controllers: AbortController[];
  metadata: Record<string, unknown>;
}

export type QueryParams = Record<string, unknown> | null | undefined;

/** Collapses runs of slashes that do not follow a colon (so "https://" survives). */
export function normalizePath(text: string): string {
  return text.replace(/([^:])\/{2,}/g, '$1/');
}

/** Non-null members as "key=value" pairs, both percent-encoded. */
export function buildQuery(params: QueryParams): string {
  if (!params) return '';
  return Object.entries(params)
    .filter(([, value]) => value !== null && value !== undefined)
    .map(([key, value]) => `${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`)
    .join('&');
}

export function appendQuery(path: string, params: QueryParams): string {
  const query = buildQuery(params);
  if (!query) return path;
  return `${path}${path.includes('?') ? '&' : '?'}${query}`;
}

/** Base URL + prefix + path; with no base URL the address stays on the page's own origin. */
export function buildServiceUrl(path: string, baseUrl = API_BASE_URL, prefix = HTTP_PREFIX): string {
  const relative = normalizePath(`${prefix}/${path}`);
  if (!baseUrl) return relative.replace(/^\/{2,}/, '/');
  return normalizePath(`${baseUrl}/${relative}`);
}

function originOf(url: URL): string {
  // Custom schemes (the desktop's own origin) have an opaque origin; compare scheme and host.
  return `${url.protocol}//${url.host}`;
}

/** Whether an address lies on the remote service's own origin (the only place the token may go). */
export function isServiceOrigin(address: string, baseUrl = API_BASE_URL): boolean {
  try {
    const here = typeof window === 'undefined' ? undefined : window.location.href;
    const target = new URL(address, here);
    const service = baseUrl ? new URL(baseUrl, here) : here ? new URL(here) : undefined;
    return !!service && originOf(target) === originOf(service);
  } catch {
    return false;
  }
}

const isFormData = (data: unknown): data is FormData => typeof FormData !== 'undefined' && data instanceof FormData;

function findHeader(headers: Headers, name: string): string | undefined {
  const lower = name.toLowerCase();
  return Object.keys(headers).find((key) => key.toLowerCase() === lower);
}

function setHeader(headers: Headers, name: string, value: string): void {
  const existing = findHeader(headers, name);
  if (existing !== undefined) delete headers[existing];
  headers[name] = value;
}

interface StoredUser {
  token?: unknown;
}
interface StoredVisitor {
  api_key?: unknown;
}

function userToken(): string | null {
  const user = StorageTTL.get<StoredUser>(STORAGE_KEYS.USER_DATA);
  return user && typeof user.token === 'string' && user.token ? user.token : null;
}

function visitorKey(): string | null {
  const visitor = StorageTTL.get<StoredVisitor>(STORAGE_KEYS.VISITOR);
  return visitor && typeof visitor.api_key === 'string' && visitor.api_key ? visitor.api_key : null;
}

function posthogDistinctId(): string | null {
  try {
    const raw = window.localStorage.getItem(`ph_${getPosthogKey()}_posthog`);
    const record: unknown = raw ? JSON.parse(raw) : {};
    const id = record && typeof record === 'object' ? (record as { distinct_id?: unknown }).distinct_id : undefined;
    return id === undefined || id === null || id === '' ? null : String(id);
  } catch {
    return null;
  }
}

/** The message of a failed call: the service's error object as JSON, its message on one line. */
export function describeServiceError(error: unknown): string | null {
  if (error === undefined || error === null) return null;
  if (typeof error === 'object' && !Array.isArray(error)) {
    const copy = { ...(error as Record<string, unknown>) };
    if (typeof copy.message === 'string') copy.message = copy.message.replace(/[\r\n]/g, '');
    return JSON.stringify(copy);
  }
  return JSON.stringify(error);
}

function requestBody(method: string, data: unknown): BodyInit | undefined {
  if (!data) return undefined;
  const upper = method.toUpperCase();
  if (upper === 'GET' || upper === 'HEAD') return undefined;
  return isFormData(data) ? data : JSON.stringify(data);
}

function emitNetworkError(payload: NetworkErrorPayload): void {
  getGlobalEventBus().emit(EVENT_BUS_KEY.networkError, payload);
}

interface ServiceErrorBody {
  code?: unknown;
  message?: unknown;
}

/** Reads a failed answer's body: the service's `error` member, or undefined for other bodies. */
async function readErrorBody(response: Response): Promise<{ parsed: boolean; error?: ServiceErrorBody }> {
  try {
    const body: unknown = await response.json();
    const error = body && typeof body === 'object' ? (body as { error?: ServiceErrorBody }).error : undefined;
    return { parsed: true, error };
  } catch {
    return { parsed: false };
  }
}

const isAbortError = (error: unknown): boolean =>
  !!error && typeof error === 'object' && (error as { name?: unknown }).name === 'AbortError';

const isAbortFailure = (error: unknown): boolean => isAbortError(error);

export class HttpClient {
  private static instance: HttpClient | undefined;

  static getInstance(): HttpClient {
    HttpClient.instance ??= new HttpClient();
    return HttpClient.instance;
  }

  readonly activeControllers = new Map<string, AbortController>();
  readonly uuidQueues = new Map<string, UuidQueue>();

  async request<T = unknown>({ path, method, data, headers = {}, signal }: RequestRecord): Promise<T> {
    const sent: Headers = { ...headers };
    if (!isFormData(data)) setHeader(sent, 'Content-Type', 'application/json');
    setHeader(sent, 'x-experiment-group', 'test');
    const distinctId = posthogDistinctId();
    if (distinctId) setHeader(sent, 'x-distinct-id', distinctId);
    if (findHeader(sent, 'Authorization') === undefined) {
      const token = userToken();
      if (token) sent.Authorization = `Bearer ${token}`;
    }
    if (findHeader(sent, 'Authorization') === undefined) {
      const apiKey = visitorKey();
      if (apiKey) sent.Authorization = apiKey;
    }

    const response = await fetch(buildServiceUrl(path), {
      method,
      headers: sent,
      signal,
      body: requestBody(method, data),
    });

    let serviceError: ServiceErrorBody | undefined;
    if (response.status !== 200) {
      const { parsed, error } = await readErrorBody(response);
      if (parsed && error && (error.code === 4031001 || error.code === 403200)) {
        emitNetworkError({ status: error.code as number, statusText: String(error.message ?? '') });
      } else {
        emitNetworkError({ status: response.status, statusText: response.statusText });
      }
      serviceError = error;
      throw new Error(describeServiceError(serviceError) ?? 'Request failed');
    }

    const envelope = (await response.json()) as ApiEnvelope<T> | null;
    if (!envelope || envelope.success !== true) {
      throw new Error((envelope && envelope.message) || 'Request failed');
    }
    return envelope.data;
  }

  get<T = unknown>(path: string, params?: QueryParams, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return this.request<T>({ path: appendQuery(path, params), method: 'GET', headers, signal });
  }

  post<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return this.request<T>({ path, method: 'POST', data, headers, signal });
  }

  put<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return this.request<T>({ path, method: 'PUT', data, headers, signal });
  }

  patch<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return this.request<T>({ path, method: 'PATCH', data, headers, signal });
  }

  delete<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return this.request<T>({ path, method: 'DELETE', data, headers, signal });
  }

  /** A plain fetch of an absolute address: no base URL, no added headers, no envelope. */
  fetch(url: string, init: RequestInit & { params?: QueryParams } = {}): Promise<Response> {
    const { params, ...rest } = init;
    const address = rest.method === 'GET' ? appendQuery(url, params) : url;
    return fetch(address, rest);
  }

  normalizePath(text: string): string {
    return normalizePath(text);
  }

  // ---- event streams -------------------------------------------------------------------------

  sse(path: string, data?: unknown, options: StreamOptions = {}): Promise<StreamOutcome> {
    const { headers, onMessage, onError, onStart, onEnd, signal } = options;
    return this.requestSSE({ path, method: 'POST', data, headers, onMessage, onError, onStart, onEnd, signal });
  }

  async requestSSE(record: StreamRecord): Promise<StreamOutcome> {
    const { path, method = 'POST', data, headers = {}, onMessage, onError, onStart, onEnd, signal } = record;
    // Sessions that this stream booked as running and has not seen finish.
    const booked = new Map<string, string | undefined>();
    let doneReceived = false;

    const handleLine = (line: string) => {
      const payload = parseSseLine(line);
      if (payload === null) return;
      if (payload.startsWith('[PENDING]')) {
        const run = this.handlePendingMessage(payload.slice(PENDING_PREFIX.length), onStart);
        if (run) booked.set(run.uuid, run.runId);
      } else if (payload.startsWith('[DONE]')) {
        doneReceived = true;
        const uuid = this.handleDoneMessage(payload.slice(DONE_PREFIX.length), onEnd);
        if (uuid) booked.delete(uuid);
      }
      onMessage?.(payload);
    };

    // Aborted streams keep their booking: the run may still be going on the service.
    const aborted = (): StreamOutcome => {
      console.log('SSE connection was aborted');
      return { outcome: 'aborted', doneReceived };
    };

    try {
      const sent: Headers = { ...headers };
      setHeader(sent, 'Accept', 'text/event-stream');
      if (!isFormData(data)) setHeader(sent, 'Content-Type', 'application/json');
      const token = userToken();
      if (token) setHeader(sent, 'Authorization', `Bearer ${token}`);
      const apiKey = visitorKey();
      if (apiKey) setHeader(sent, 'Authorization', apiKey);

      const response = await fetch(buildServiceUrl(path), {
        method,
        headers: sent,
        signal,
        body: requestBody(method, data),
      });

      let serviceError: ServiceErrorBody | undefined;
      if (response.status !== 200) {
        const { parsed, error } = await readErrorBody(response);
        if (parsed && error && error.code === 4031001) {
          emitNetworkError({ status: 4031001, statusText: String(error.message ?? '') });
        } else {
          emitNetworkError({ status: response.status, statusText: response.statusText });
        }
        serviceError = error;
      }
      if (response.status < 200 || response.status > 299 || !response.body) {
        throw new Error(describeServiceError(serviceError) ?? 'SSE connection failed');
      }

      const reader = response.body.getReader();
      // Cancelling the reader on abort ends a pending read whatever the body's source does.
      const cancelOnAbort = () => void reader.cancel().catch(() => undefined);
      signal?.addEventListener('abort', cancelOnAbort, { once: true });
      const decoder = new TextDecoder('utf-8');
      const splitter = new SseLineSplitter();
      try {
        for (;;) {
          const { done, value } = await reader.read();
          if (signal?.aborted) return aborted();
          if (done) break;
          splitter.push(decoder.decode(value, { stream: true }), handleLine);
        }
      } finally {
        signal?.removeEventListener('abort', cancelOnAbort);
      }
      const tail = decoder.decode();
      if (tail) splitter.push(tail, handleLine);
      splitter.finish(handleLine);
      this.releaseUnfinishedRuns(booked);
      return { outcome: 'ended', doneReceived };
    } catch (error) {
      if (isAbortError(error) || signal?.aborted) return aborted();
      this.releaseUnfinishedRuns(booked);
      console.error('SSE request error:', error);
      try {
        onError?.(error instanceof Error ? error : new Error('SSE connection error'));
      } catch (callbackError) {
        console.error('SSE request error:', callbackError);
      }
      return { outcome: 'failed', doneReceived };
    }
  }

  /** Books the run of a "[PENDING]:" record; answers the booked record, or null when ignored. */
  handlePendingMessage(text: string, onStart?: (text: string) => void): PendingRunRecord | null {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return null;
    }
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
    const run = parsed as PendingRunRecord;
    if (!run.uuid || run.category === 'onboarding') return null;
    const booked: PendingRunRecord = { ...run, runId: run.run_id };
    const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
    todo[String(run.uuid)] = booked;
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
    onStart?.(text);
    return { ...booked, uuid: String(run.uuid) };
  }

  /** Unbooks the session of a "[DONE]:" record; answers its uuid, or null when ignored. */
  handleDoneMessage(text: string, onEnd?: (text: string) => void): string | null {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return null;
    }
    if (!parsed || typeof parsed !== 'object') return null;
    const uuid = (parsed as { uuid?: unknown }).uuid;
    if (!uuid) return null;
    const key = String(uuid);
    const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
    if (Object.prototype.hasOwnProperty.call(todo, key)) {
      delete todo[key];
      StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
    }
    onEnd?.(text);
    return key;
  }

  /** A stream that ended without "[DONE]:" must not leave its runs marked as running. */
  private releaseUnfinishedRuns(booked: Map<string, string | undefined>): void {
    if (booked.size === 0) return;
    const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
    let changed = false;
    for (const [uuid, runId] of booked) {
      // Only this stream's own booking: a later stream of the same session may have replaced it.
      if (todo[uuid] && todo[uuid].runId === runId) {
        delete todo[uuid];
        changed = true;
      }
    }
    if (changed) StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
  }

  // ---- abort registry ------------------------------------------------------------------------

  createAbortController(key?: string): AbortController {
    const controller = new AbortController();
    if (key) this.activeControllers.set(key, controller);
    return controller;
  }

  createAbortControllerWithUuid(uuid: string, key?: string, metadata: Record<string, unknown> = {}): AbortController {
    if (this.getActiveRequestCountByUuid(uuid) > 0) this.cancelRequestsByUuid(uuid);
    const controller = this.createAbortController(key);
    let queue = this.uuidQueues.get(uuid);
    if (!queue) {
      queue = { uuid, controllers: [], metadata: { ...metadata } };
      this.uuidQueues.set(uuid, queue);
    }
    queue.controllers.push(controller);
    queue.metadata = { ...queue.metadata, ...metadata };

    const abort = controller.abort.bind(controller);
    controller.abort = (reason?: unknown) => {
      try {
        abort(reason);
      } catch (error) {
        if (!isAbortFailure(error)) console.warn('Error aborting controller:', error);
      }
      this.removeControllerFromUuidQueue(uuid, controller);
      if (key && this.activeControllers.get(key) === controller) this.activeControllers.delete(key);
    };
    return controller;
  }

  cancelRequest(key: string): void {
    const controller = this.activeControllers.get(key);
    if (!controller) return;
    this.activeControllers.delete(key);
    controller.abort();
  }

  cancelAllRequests(): void {
    const controllers = Array.from(this.activeControllers.values());
    this.activeControllers.clear();
    for (const controller of controllers) {
      try {
        controller.abort();
      } catch (error) {
        if (!isAbortFailure(error)) console.warn('Error aborting controller:', error);
      }
    }
  }

  cancelRequestsByUuid(uuid: string): void {
    const queue = this.uuidQueues.get(uuid);
    if (!queue) return;
    const controllers = queue.controllers.slice();
    queue.controllers = [];
    for (const controller of controllers) {
      if (controller.signal.aborted) continue;
      try {
        controller.abort();
      } catch (error) {
        if (!isAbortFailure(error)) console.warn('Error aborting controller:', error);
      }
    }
  }

  removeControllerFromUuidQueue(uuid: string, controller: AbortController): void {
    const queue = this.uuidQueues.get(uuid);
    if (!queue) return;
    queue.controllers = queue.controllers.filter((c) => c !== controller);
    if (queue.controllers.length === 0) this.uuidQueues.delete(uuid);
  }

  getActiveRequestCountByUuid(uuid: string): number {
    const queue = this.uuidQueues.get(uuid);
    return queue ? queue.controllers.filter((c) => !c.signal.aborted).length : 0;
  }

  getActiveUuids(): string[] {
    return Array.from(this.uuidQueues.keys()).filter((uuid) => this.getActiveRequestCountByUuid(uuid) > 0);
  }

  getUuidMetadata(uuid: string): Record<string, unknown> | undefined {
    return this.uuidQueues.get(uuid)?.metadata;
  }

  getRequestQueueStats() {
    const uuidStats = this.getActiveUuids().map((uuid) => ({
      uuid,
      activeRequests: this.getActiveRequestCountByUuid(uuid),
      metadata: this.getUuidMetadata(uuid),
    }));
    return {
      totalActiveUuids: uuidStats.length,
      totalActiveRequests: uuidStats.reduce((sum, s) => sum + s.activeRequests, 0),
      uuidStats,
    };
  }

  cleanupCompletedQueues(): void {
    for (const [uuid, queue] of Array.from(this.uuidQueues)) {
      queue.controllers = queue.controllers.filter((c) => !c.signal.aborted);
      if (queue.controllers.length === 0) this.uuidQueues.delete(uuid);
    }
  }

  getAllUuidRequests(): UuidQueue[] {
    return Array.from(this.uuidQueues.values()).map((queue) => ({
      uuid: queue.uuid,
      controllers: queue.controllers.slice(),
      metadata: { ...queue.metadata },
    }));
  }

  cancelAllActiveRequests(): void {
    for (const uuid of Array.from(this.uuidQueues.keys())) this.cancelRequestsByUuid(uuid);
    this.uuidQueues.clear();
    this.cancelAllRequests();
  }

  getActiveRequestIds(): string[] {
    return Array.from(this.activeControllers.keys());
  }
}

export const httpClient = HttpClient.getInstance();
