// Partner-university library search: membership, categories, examples and result handling.
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { resources, textsOf } from '../../i18n';
import { PARTNER_CATEGORIES } from '../../i18n/locales/zh/requestWords';

/** The word that the partner organisation's ids contain. */
export const PARTNER_ORG_KEYWORD = 'unipartner';

/** Membership only chooses what is offered; the service decides on every search. */
export function isPartnerMember(user: { org_id?: unknown } | null | undefined = StorageTTL.get(STORAGE_KEYS.USER_DATA)): boolean {
  const orgId = user?.org_id;
  return typeof orgId === 'string' && orgId !== '' && orgId.toLowerCase().includes(PARTNER_ORG_KEYWORD);
}

export const PartnerSearchCategoryEnum = PARTNER_CATEGORIES;
export type PartnerCategory = (typeof PartnerSearchCategoryEnum)[keyof typeof PartnerSearchCategoryEnum];

export const PartnerSearchTabEnum = {
  resources: PartnerSearchCategoryEnum.BOOK,
  achievements: PartnerSearchCategoryEnum.THESES,
  humanitiesScienceData: PartnerSearchCategoryEnum.HUMANITIES_SCIENCE_DATA,
  specialCollections: PartnerSearchCategoryEnum.SPECIAL_COLLECTIONS,
} as const;
export type PartnerTabKey = keyof typeof PartnerSearchTabEnum;
export const PARTNER_TAB_KEYS = Object.keys(PartnerSearchTabEnum) as PartnerTabKey[];

export const PartnerSearchTabKeyEnum = Object.fromEntries(
  Object.entries(PartnerSearchTabEnum).map(([key, category]) => [category, key]),
) as Record<PartnerCategory, PartnerTabKey>;

/** A tab key stays; a category value becomes its tab key; anything else is unknown. */
export function resolvePartnerSearchTabKey(value: unknown): PartnerTabKey | undefined {
  if (typeof value !== 'string') return undefined;
  if (value in PartnerSearchTabEnum) return value as PartnerTabKey;
  return PartnerSearchTabKeyEnum[value as PartnerCategory];
}

export interface PartnerCite {
  cite_type?: string;
  cite?: string;
}

export interface PartnerItem {
  id: string;
  type_label?: string;
  title?: string;
  resource_url?: string;
  url?: string;
  author?: string;
  publisher?: string;
  pub_date?: string;
  abstract_snippet?: string;
  cites?: PartnerCite[];
  ds_source?: string;
}

export interface PartnerCategoryResult {
  category: string;
  total?: number;
  items: PartnerItem[];
  ended?: boolean;
}

export interface PartnerAnswer {
  categories?: PartnerCategoryResult[];
  from?: number;
  size?: number;
}

/** Service text as plain text: markup dropped by text extraction (never parsed into the page), "#" as spaces. */
export function cleanText(text: unknown): string {
  const raw = String(text ?? '').replace(/#/g, ' ');
  const parsed = new DOMParser().parseFromString(raw, 'text/html');
  return (parsed.body.textContent ?? '').trim();
}

/** Web addresses only. */
export function safeHttpUrl(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  try {
    const url = new URL(address);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

/** The first page replaces; later pages append to the category of the same name, or add it. */
export function mergeCategories(loaded: PartnerCategoryResult[], answer: PartnerAnswer, from: number): PartnerCategoryResult[] {
  const incoming = (answer.categories ?? []).map((category) => ({
    ...category,
    items: Array.isArray(category.items) ? category.items : [],
    ended: !Array.isArray(category.items) || category.items.length === 0,
  }));
  if (from === 1) return incoming;
  const merged = loaded.map((category) => ({ ...category }));
  for (const category of incoming) {
    const index = merged.findIndex((candidate) => candidate.category === category.category);
    if (index < 0) merged.push(category);
    else
      merged[index] = {
        ...merged[index],
        total: category.total,
        items: [...merged[index].items, ...category.items],
        ended: category.ended,
      };
  }
  return merged;
}

/** Citation entries with real text; whole HTML pages are dropped. */
export function usableCites(list: PartnerCite[]): PartnerCite[] {
  return list.filter((entry) => {
    const text = String(entry?.cite ?? '').trim();
    return text !== '' && !text.toLowerCase().startsWith('<html');
  });
}

export interface PartnerExample {
  uuid: string;
  category: string;
  category_en: string;
  category_zh: string;
  en: string;
  zh: string;
}

const EXAMPLES_EN = resources.en.translation.partnerSearch.exampleQuestions;

export const PARTNER_SEARCH_EXAMPLES: PartnerExample[] = (Object.keys(EXAMPLES_EN) as (keyof typeof EXAMPLES_EN)[]).flatMap(
  (category) =>
    EXAMPLES_EN[category].questions.map((en, index) => ({
      uuid: `partner-${category}-${index + 1}`,
      category,
      category_en: EXAMPLES_EN[category].name,
      // The Chinese words are read when shown: those texts load when Chinese becomes current.
      get category_zh() {
        return textsOf('zh').partnerSearch.exampleQuestions[category].name;
      },
      en,
      get zh() {
        return textsOf('zh').partnerSearch.exampleQuestions[category].questions[index];
      },
    })),
);
