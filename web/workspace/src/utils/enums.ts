// The kinds and states shared with the remote service; the values are the wire form.

export enum SessionType {
  Chat = 'chat',
  AppShared = 'app_shared',
  PdfParser = 'pdf_parser',
  Search = 'search',
  QuickSearch = 'quick_search',
  FusionSearch = 'fusion_search',
  Onboarding = 'onboarding',
  Survey = 'survey',
  ScholarQA = 'scholar-qa',
}

export const RESTORABLE_SEARCH_CATEGORIES: ReadonlySet<string> = new Set([SessionType.Search, SessionType.QuickSearch]);

/** The stored search kind when the search box may restore it, else null. */
export function getRestorableSearchCategory(value: unknown): SessionType.Search | SessionType.QuickSearch | null {
  return typeof value === 'string' && RESTORABLE_SEARCH_CATEGORIES.has(value)
    ? (value as SessionType.Search | SessionType.QuickSearch)
    : null;
}

export const chatPagination = { Limit: 20, Offset: 0 } as const;

export enum CompletionAction {
  Search = 'search',
  Continue = 'continue',
  Refresh = 'refresh',
  Edit = 'edit',
}

export enum EPDFAnalysisStatus {
  PENDING = 'Pending',
  PROCESSING = 'Processing',
  COMPLETED = 'Completed',
  FAILED = 'Failed',
  ERROR = 'Error',
  INFO = 'Info',
  OUT_OF_TOKEN = 'TokenLimitReached',
  OUT_OF_STORAGE = 'StorageLimitReached',
  TOO_LARGE = 'TooLarge',
  NO_SOURCE = 'No_Source',
}

export const scaleOptions = ['50', '80', '100', '125', '150', '200', '300'].map((value) => ({
  label: `${value}%`,
  value,
}));

const badge = (bgColor: string) => ({ bgColor, textColor: '#ffffff' });

export const FIXED_SOURCES_MAP: Record<string, { bgColor: string; textColor: string }> = {
  arXiv: badge('#B31A1B'),
  Nature: badge('#000000'),
  Science: badge('#D82027'),
  Cell: badge('#027DBC'),
  NEJM: badge('#FF3301'),
  'The Lancet': badge('#242120'),
  JAMA: badge('#D71535'),
  'The BMJ': badge('#2B6EBC'),
  PNAS: badge('#000000'),
  PRL: badge('#527e67'),
  JACS: badge('#28337f'),
  CVPR: badge('#1B3768'),
  NeuroIPS: badge('#000000'),
  ACL: badge('#E80D27'),
};

export const GRADIENT_PRESETS: ReadonlyArray<readonly [string, string]> = [
  ['#007AFF', '#5856D6'],
  ['#5856D6', '#AF52DE'],
  ['#FF2D55', '#FF6B6B'],
  ['#FF9500', '#FF6723'],
  ['#34C759', '#30B0C7'],
  ['#5AC8FA', '#007AFF'],
  ['#AF52DE', '#FF2D55'],
  ['#FF6723', '#FF2D55'],
  ['#30B0C7', '#5856D6'],
  ['#007AFF', '#34C759'],
];

export function getRandomGradientColor(random: () => number = Math.random): string {
  const [first, second] = GRADIENT_PRESETS[Math.floor(random() * GRADIENT_PRESETS.length)];
  return `linear-gradient(135deg, ${first}, ${second})`;
}
