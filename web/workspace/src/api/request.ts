// Plain requests to the remote paper service: addresses, the headers every call carries, the
// service's envelope and its error bodies. Event streams (eventStream.ts) reuse these pieces.
import { getApiBaseUrl, getHttpPrefix, getPosthogKey } from '@tessarka/common/env';
import { EVENT_BUS_KEY, getGlobalEventBus, type NetworkErrorPayload } from '../lib/eventBus';
import { raiseFailureNotice, type ServiceFailureFields } from '../lib/failure';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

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
  /** A call the user does not wait for: any 2xx is done, and a failure raises no notice. */
  background?: boolean;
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

export const isFormData = (data: unknown): data is FormData => typeof FormData !== 'undefined' && data instanceof FormData;

export function findHeader(headers: Headers, name: string): string | undefined {
  const lower = name.toLowerCase();
  return Object.keys(headers).find((key) => key.toLowerCase() === lower);
}

export function setHeader(headers: Headers, name: string, value: string): void {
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

/**
 * The Authorization value a call sends, or null for none. The two kinds of call differ on purpose,
 * and the service relies on it: a plain request prefers the signed-in user's token ("Bearer ...")
 * and falls back to the visitor's key, while a stream sends the visitor's key whenever one is
 * stored, over the user's token. A request also keeps an Authorization header its caller set; a
 * stream replaces it.
 */
export function authorizationHeader(kind: 'request' | 'stream'): string | null {
  const token = userToken();
  const bearer = token ? `Bearer ${token}` : null;
  const apiKey = visitorKey();
  return kind === 'request' ? (bearer ?? apiKey) : (apiKey ?? bearer);
}

export function posthogDistinctId(): string | null {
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

export function requestBody(method: string, data: unknown): BodyInit | undefined {
  if (!data) return undefined;
  const upper = method.toUpperCase();
  if (upper === 'GET' || upper === 'HEAD') return undefined;
  return isFormData(data) ? data : JSON.stringify(data);
}

export function emitNetworkError(payload: NetworkErrorPayload): void {
  getGlobalEventBus().emit(EVENT_BUS_KEY.networkError, payload);
}

export interface ServiceErrorBody {
  code?: unknown;
  message?: unknown;
}

/** Reads a failed answer's body: the service's `error` member, or undefined for other bodies. */
export async function readErrorBody(response: Response): Promise<{ parsed: boolean; error?: ServiceErrorBody }> {
  try {
    const body: unknown = await response.json();
    const error = body && typeof body === 'object' ? (body as { error?: ServiceErrorBody }).error : undefined;
    return { parsed: true, error };
  } catch {
    return { parsed: false };
  }
}

/**
 * How a call of the client fails when the service answered: an Error whose message keeps the text
 * callers may read (the service's error object as JSON, the envelope's message, or "Request
 * failed"), and beside it what the screens use to tell the user: the HTTP status (of an answer
 * other than 200; a 200 whose envelope failed or whose body is no JSON carries none), the service's
 * error code and message, and the network notice the failure raised (lib/failure.ts). No answer at
 * all (the transport's own error) and an abort reach the caller unchanged.
 */
export class RequestFailure extends Error implements ServiceFailureFields {
  status?: number;
  serviceCode?: number | string;
  serviceMessage?: string;
  notice?: number;

  constructor(message: string, fields: ServiceFailureFields = {}, options?: { cause?: unknown }) {
    super(message, options);
    this.name = 'RequestFailure';
    for (const [key, value] of Object.entries(fields)) if (value !== undefined) Object.assign(this, { [key]: value });
  }
}

/** A failed answer's error carries the HTTP status beside its message, so callers can tell a
 * refusal (4xx) from a service that is down (5xx) without parsing the message. */
export type StatusError = Error & { status?: number };

export const statusOf = (error: unknown): number | undefined => {
  const status = error && typeof error === 'object' ? (error as { status?: unknown }).status : undefined;
  return typeof status === 'number' ? status : undefined;
};

/**
 * The "NetworkError" event of an answer that is not 200, and the notice id it carries: the
 * service's permission and quota codes name themselves, any other answer its HTTP status.
 */
export function raiseNetworkError(response: Response, error: ServiceErrorBody | undefined, permissionCodes: readonly unknown[]): number {
  const notice = raiseFailureNotice();
  if (error && permissionCodes.includes(error.code)) {
    emitNetworkError({ status: error.code as number, statusText: String(error.message ?? ''), notice });
  } else {
    emitNetworkError({ status: response.status, statusText: response.statusText, notice });
  }
  return notice;
}

/** What a failed answer's error body tells: the service's code and message, on one line. */
export function serviceFieldsOf(error: ServiceErrorBody | undefined): ServiceFailureFields {
  if (!error) return {};
  const code = typeof error.code === 'number' || typeof error.code === 'string' ? error.code : undefined;
  const message = typeof error.message === 'string' ? error.message.replace(/[\r\n]/g, '') : undefined;
  return { serviceCode: code, serviceMessage: message };
}

export const isAbortError = (error: unknown): boolean =>
  !!error && typeof error === 'object' && (error as { name?: unknown }).name === 'AbortError';

/**
 * One call with the service's envelope: answers `data`, or throws a `RequestFailure`. A background
 * call (`background`: tracking and the like, which the user never waits for) takes any 2xx answer
 * as done, whatever its body, and raises no network notice when it fails: its caller logs it.
 */
export async function request<T = unknown>({ path, method, data, headers = {}, signal, background = false }: RequestRecord): Promise<T> {
  const sent: Headers = { ...headers };
  if (!isFormData(data)) setHeader(sent, 'Content-Type', 'application/json');
  setHeader(sent, 'x-experiment-group', 'test');
  const distinctId = posthogDistinctId();
  if (distinctId) setHeader(sent, 'x-distinct-id', distinctId);
  if (findHeader(sent, 'Authorization') === undefined) {
    const authorization = authorizationHeader('request');
    if (authorization) sent.Authorization = authorization;
  }

  const response = await fetch(buildServiceUrl(path), {
    method,
    headers: sent,
    signal,
    body: requestBody(method, data),
  });

  if (background && response.status >= 200 && response.status <= 299) {
    const envelope = (await response.json().catch(() => null)) as ApiEnvelope<T> | null;
    return (envelope && typeof envelope === 'object' ? envelope.data : undefined) as T;
  }

  if (response.status !== 200) {
    const { error } = await readErrorBody(response);
    const notice = background ? undefined : raiseNetworkError(response, error, [4031001, 403200]);
    throw new RequestFailure(describeServiceError(error) ?? 'Request failed', {
      status: response.status,
      ...serviceFieldsOf(error),
      notice,
    });
  }

  let envelope: ApiEnvelope<T> | null;
  try {
    envelope = (await response.json()) as ApiEnvelope<T> | null;
  } catch (parserError) {
    // A page or broken text in place of the service's JSON: the parser's words stay in the cause.
    throw new RequestFailure('Request failed', {}, { cause: parserError });
  }
  if (!envelope || envelope.success !== true) {
    const message = envelope && typeof envelope.message === 'string' ? envelope.message : '';
    throw new RequestFailure(message || 'Request failed', { serviceMessage: message || undefined });
  }
  return envelope.data;
}
