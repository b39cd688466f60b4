// Why a PDF did not open, in words the reader shows under its title: pdf.js names its failures
// by the error's `name`; a fetch that never got an answer is a plain TypeError whose message
// differs per engine ("Failed to fetch", "Load failed"), and reaches the page from pdf.js's worker
// under another name.

export interface FailureReason {
  /** A text key of the "reader" texts. */
  key: string;
  /** Values for the text. */
  values?: Record<string, string | number>;
  /** The engine's own message, shown beside the reason when it adds something. */
  detail?: string;
}

// What the engines say when a fetch got no answer at all; pdf.js passes that message on from its
// worker under a name of its own.
const NO_ANSWER = /^(Load failed|Failed to fetch|NetworkError when attempting to fetch resource)/;

export function failureReason(error: unknown): FailureReason {
  const name = error instanceof Error ? error.name : '';
  const message = error instanceof Error ? error.message : String(error ?? '');
  const status = typeof (error as { status?: unknown })?.status === 'number' ? (error as { status: number }).status : 0;
  switch (name) {
    case 'MissingPDFException':
      return { key: 'reader.reason.missing' };
    case 'UnexpectedResponseException':
      return status ? { key: 'reader.reason.status', values: { status } } : { key: 'reader.reason.network', detail: message || undefined };
    case 'InvalidPDFException':
      return { key: 'reader.reason.invalid' };
    case 'PasswordException':
      return { key: 'reader.reason.password' };
    case 'NoCanvasError':
      return { key: 'reader.reason.canvas' };
    case 'TypeError':
      return { key: 'reader.reason.network', detail: message || undefined };
    default:
      if (NO_ANSWER.test(message)) return { key: 'reader.reason.network', detail: message };
      return { key: 'reader.reason.other', detail: message || undefined };
  }
}
