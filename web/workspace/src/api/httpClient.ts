// The one client of the remote paper service, as the pages use it: plain requests (request.ts),
// event streams (eventStream.ts) and the abort registry of running calls (abortRegistry.ts).
import { AbortRegistry } from './abortRegistry';
import {
  requestSSE,
  type StreamOptions,
  type StreamOutcome,
  type StreamRecord,
} from './eventStream';
import { appendQuery, normalizePath, request, type Headers, type QueryParams, type RequestRecord } from './request';

export * from './abortRegistry';
export * from './eventStream';
export * from './request';

export class HttpClient extends AbortRegistry {
  private static instance: HttpClient | undefined;

  static getInstance(): HttpClient {
    HttpClient.instance ??= new HttpClient();
    return HttpClient.instance;
  }

  request<T = unknown>(record: RequestRecord): Promise<T> {
    return request<T>(record);
  }

  get<T = unknown>(path: string, params?: QueryParams, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return request<T>({ path: appendQuery(path, params), method: 'GET', headers, signal });
  }

  post<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return request<T>({ path, method: 'POST', data, headers, signal });
  }

  put<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return request<T>({ path, method: 'PUT', data, headers, signal });
  }

  patch<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return request<T>({ path, method: 'PATCH', data, headers, signal });
  }

  delete<T = unknown>(path: string, data?: unknown, headers?: Headers, signal?: AbortSignal): Promise<T> {
    return request<T>({ path, method: 'DELETE', data, headers, signal });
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

  sse(path: string, data?: unknown, options: StreamOptions = {}): Promise<StreamOutcome> {
    const { headers, onEvent, onError, onStart, onEnd, signal, idleTimeoutMs } = options;
    return requestSSE({ path, method: 'POST', data, headers, onEvent, onError, onStart, onEnd, signal, idleTimeoutMs });
  }

  requestSSE(record: StreamRecord): Promise<StreamOutcome> {
    return requestSSE(record);
  }
}

export const httpClient = HttpClient.getInstance();
