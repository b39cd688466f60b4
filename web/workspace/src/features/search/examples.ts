// The service's example searches for the entry screens' footer.
export interface SearchExample {
  uuid?: string;
  category?: string;
  category_en?: string;
  category_zh?: string;
  en?: string;
  zh?: string;
}

export const defaultOnboardingId = '3778ae00-0167-4455-af19-897df9d74237';

/** Grouped by English category (groups in locale order), then taken round robin. */
export function roundRobinExamples(examples: SearchExample[]): SearchExample[] {
  const groups = new Map<string, SearchExample[]>();
  for (const example of examples) {
    const key = example.category_en ?? '';
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key)!.push(example);
  }
  const ordered = [...groups.keys()].sort((a, b) => a.localeCompare(b)).map((key) => groups.get(key)!);
  const longest = Math.max(0, ...ordered.map((group) => group.length));
  const out: SearchExample[] = [];
  for (let i = 0; i < longest; i += 1) for (const group of ordered) if (group[i]) out.push(group[i]);
  return out;
}

/** `size` examples from `offset`, wrapping around the list. */
export function exampleWindow<T>(list: T[], offset: number, size: number): T[] {
  if (list.length === 0) return [];
  return Array.from({ length: Math.min(size, list.length) }, (_, i) => list[(offset + i) % list.length]);
}

export const exampleText = (example: SearchExample, lang: string) => (lang === 'zh' ? example.zh : example.en) ?? '';
export const exampleLabel = (example: SearchExample, lang: string) =>
  (lang === 'zh' ? example.category_zh : example.category_en) ?? '';

/** The example picture: the category as one percent-encoded name in the examples folder. */
export const examplePicture = (base: string, example: SearchExample) =>
  `${base}/search_examples/${encodeURIComponent(example.category ?? '')}.png`;
