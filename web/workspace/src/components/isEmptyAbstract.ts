// Whether an abstract carries nothing worth showing: empty, too short, or a bare "… …" excerpt.
const ELLIPSIS_WRAPPED = /^\s*(?:…|\.\.\.)[\s\S]*(?:…|\.\.\.)\s*$/;

export function isEmptyAbstract(text: string | null | undefined): boolean {
  if (!text) return true;
  if (text.length < 20) return true;
  return ELLIPSIS_WRAPPED.test(text);
}
