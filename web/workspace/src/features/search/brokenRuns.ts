// Runs whose stream broke: the stream client unbooks a run whose stream fails, so the resume
// that follows the break remembers the run here instead. Each entry is taken once.
const broken = new Map<string, string>();

export function rememberBrokenRun(sessionUuid: string, runId: string): void {
  if (sessionUuid && runId) broken.set(sessionUuid, runId);
}

export function takeBrokenRun(sessionUuid: string): string | null {
  const runId = broken.get(sessionUuid) ?? null;
  broken.delete(sessionUuid);
  return runId;
}

export function forgetBrokenRun(sessionUuid: string): void {
  broken.delete(sessionUuid);
}
