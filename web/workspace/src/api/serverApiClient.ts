// A plain client for pages rendered apart from the workspace (the public site pages): it answers
// null instead of failing and never raises the network-error event.
import { getApiBaseUrl } from '@tessarka/common/env';
import type { Headers, QueryParams } from './httpClient';
import { appendQuery } from './httpClient';

export interface ServerRequestOptions {
  headers?: Headers;
  cache?: RequestCache;
  revalidate?: number | false;
  next?: Record<string, unknown>;
}

const SERVER_PREFIX = '/api/v1/';

export class ServerApiClient {
  readonly baseUrl: string;
  readonly headers: Headers;

  constructor(baseUrl?: string, headers: Headers = {}) {
    this.baseUrl = baseUrl ?? getApiBaseUrl();
    this.headers = { 'Content-Type': 'application/json', ...headers };
  }

  withConfig(baseUrl?: string, headers: Headers = {}): ServerApiClient {
    return new ServerApiClient(baseUrl ?? this.baseUrl, { ...this.headers, ...headers });
  }

  withAuth(token: string, scheme = 'Bearer'): ServerApiClient {
    return this.withConfig(this.baseUrl, { Authorization: scheme === 'Bearer' ? `Bearer ${token}` : token });
  }

  async request<T = unknown>(
    path: string,
    method = 'GET',
    data?: unknown,
    options: ServerRequestOptions = {},
  ): Promise<T | null> {
    try {
      const url = `${this.baseUrl}${SERVER_PREFIX}${path.replace(/^\//, '')}`;
      const cache: RequestCache = options.cache ?? (options.revalidate !== undefined ? 'no-store' : 'default');
      const init: RequestInit & { next?: Record<string, unknown> } = {
        method,
        headers: { ...this.headers, ...(options.headers ?? {}) },
        cache,
      };
      if (options.revalidate !== undefined || options.next) {
        init.next = { ...(options.next ?? {}), ...(options.revalidate !== undefined ? { revalidate: options.revalidate } : {}) };
      }
      if (method !== 'GET' && data !== undefined) init.body = JSON.stringify(data);
      const response = await fetch(url, init);
      if (response.status < 200 || response.status > 299) {
        let detail = '';
        try {
          const body = (await response.json()) as { message?: unknown } | null;
          detail = body && typeof body.message === 'string' ? body.message : '';
        } catch {
          detail = response.statusText;
        }
        console.error('=======error=======', detail || `HTTP ${response.status}`);
        return null;
      }
      const envelope = (await response.json()) as { success?: boolean; data?: T } | null;
      return envelope && envelope.success === true ? (envelope.data as T) : null;
    } catch {
      return null;
    }
  }

  get<T = unknown>(path: string, params?: QueryParams, options?: ServerRequestOptions): Promise<T | null> {
    return this.request<T>(appendQuery(path, params), 'GET', undefined, options);
  }

  post<T = unknown>(path: string, data?: unknown, options?: ServerRequestOptions): Promise<T | null> {
    return this.request<T>(path, 'POST', data, options);
  }

  put<T = unknown>(path: string, data?: unknown, options?: ServerRequestOptions): Promise<T | null> {
    return this.request<T>(path, 'PUT', data, options);
  }

  delete<T = unknown>(path: string, data?: unknown, options?: ServerRequestOptions): Promise<T | null> {
    return this.request<T>(path, 'DELETE', data, options);
  }
}

export const createServerApiClient = (baseUrl?: string, headers?: Headers): ServerApiClient =>
  new ServerApiClient(baseUrl, headers);

export const serverApiClient = new ServerApiClient();
