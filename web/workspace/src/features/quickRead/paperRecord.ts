// The quick-read page of one paper as the service answers it, and the readings the views share.

export interface CriterionAssessment {
  criterion?: string;
  assessment?: string;
  reason?: string;
}

export interface QuickReadPaper {
  id?: string | number;
  paper_id?: string | number;
  source?: string;
  title?: string;
  authors?: string[] | string;
  venue?: string;
  journal?: string;
  year?: string | number;
  citation_count?: number;
  tldr?: string;
  summary?: string;
  abstract?: string;
  criteria?: CriterionAssessment[];
  pdf_url?: string;
  url?: string;
  [member: string]: unknown;
}

export interface QuickReadListItem {
  id?: string | number;
  title?: string;
  authors?: string[] | string;
  venue?: string;
  year?: string | number;
  url?: string;
}

/** The address when it is http(s), else null: service addresses open only then. */
export function httpAddress(address: unknown): string | null {
  if (typeof address !== 'string' || address.trim() === '') return null;
  try {
    const url = new URL(address.trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

export function authorsText(authors: QuickReadPaper['authors']): string {
  if (Array.isArray(authors)) return authors.filter(Boolean).join(', ');
  return typeof authors === 'string' ? authors : '';
}

/** "Authors · Venue · Year", leaving out what is missing. */
export function paperMetaLine(paper: Pick<QuickReadPaper, 'authors' | 'venue' | 'journal' | 'year'>): string {
  return [authorsText(paper.authors), paper.venue || paper.journal || '', paper.year ? String(paper.year) : '']
    .filter((part) => part !== '')
    .join(' · ');
}

/** The list of a references or cited-by answer: a bare list, or one under `list`. */
export function listOfAnswer(answer: unknown): QuickReadListItem[] {
  if (Array.isArray(answer)) return answer as QuickReadListItem[];
  const list = answer && typeof answer === 'object' ? (answer as { list?: unknown }).list : undefined;
  return Array.isArray(list) ? (list as QuickReadListItem[]) : [];
}
