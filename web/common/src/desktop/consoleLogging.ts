// In the desktop, every console line is also written to the shell's log file. Secrets (tokens,
// sign-in codes, keys, passwords) are masked before anything reaches the log.
import { getDesktopInvoke, isDesktopRuntime } from './bridge';
import { DESKTOP_COMMANDS } from './types';

export type ConsoleLevel = 'log' | 'info' | 'warn' | 'error' | 'debug';
const LEVELS: ConsoleLevel[] = ['log', 'info', 'warn', 'error', 'debug'];

export function serializeLogPart(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.stack || `${value.name}: ${value.message}`;
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

export function stringifyConsoleArgs(args: unknown[]): string {
  return args.map((arg) => serializeLogPart(arg) ?? '').join(' ');
}

const MASK = '[redacted]';
const SECRET_NAMES = 'token|id_token|access_token|refresh_token|api_key|apikey|password|passwd|secret|client_secret|code';
const JSON_SECRET = new RegExp(`("(?:${SECRET_NAMES})"\\s*:\\s*)"(?:[^"\\\\]|\\\\.)*"`, 'gi');
const QUERY_SECRET = new RegExp(`([?&#;\\s](?:${SECRET_NAMES})=)[^&#\\s"']+`, 'gi');
const BEARER = /(Bearer\s+)[^\s"',;]+/gi;
const JWT = /\beyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*/g;

/** Masks token-like values: JWTs, bearer credentials, and secret members of JSON and queries. */
export function redactSecrets(text: string): string {
  return text
    .replace(JWT, MASK)
    .replace(BEARER, `$1${MASK}`)
    .replace(JSON_SECRET, `$1"${MASK}"`)
    .replace(QUERY_SECRET, `$1${MASK}`);
}

export function installDesktopConsoleFileLogging(): void {
  if (typeof window === 'undefined') return;
  if (!isDesktopRuntime()) return;
  const invoke = getDesktopInvoke();
  if (!invoke) return;
  if (window.__tessarkaDesktopConsoleLoggingInstalled) return;
  window.__tessarkaDesktopConsoleLoggingInstalled = true;

  const kept = Object.fromEntries(LEVELS.map((level) => [level, console[level].bind(console)])) as Record<
    ConsoleLevel,
    (...args: unknown[]) => void
  >;

  for (const level of LEVELS) {
    console[level] = (...args: unknown[]) => {
      kept[level](...args);
      let message: string;
      try {
        message = stringifyConsoleArgs(args);
      } catch {
        return;
      }
      if (!message) return;
      // Reported through the kept warning function only, so a failing write cannot loop.
      invoke(DESKTOP_COMMANDS.writeFrontendLog, { level, message: redactSecrets(message) }).catch((error: unknown) =>
        kept.warn('[desktop-log] write_frontend_log failed', error),
      );
    };
  }
}
