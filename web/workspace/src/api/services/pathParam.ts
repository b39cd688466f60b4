/** A value placed inside a REST path, percent-encoded so it stays one path segment. */
export const enc = (value: unknown): string => encodeURIComponent(String(value));

export type Rec = Record<string, unknown>;
