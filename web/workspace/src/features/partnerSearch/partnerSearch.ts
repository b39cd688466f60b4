// Partner-university library search: membership, categories, examples and result handling.
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

/** The word that the partner organisation's ids contain. */
export const PARTNER_ORG_KEYWORD = 'unipartner';

/** Membership only chooses what is offered; the service decides on every search. */
export function isPartnerMember(user: { org_id?: unknown } | null | undefined = StorageTTL.get(STORAGE_KEYS.USER_DATA)): boolean {
  const orgId = user?.org_id;
  return typeof orgId === 'string' && orgId !== '' && orgId.toLowerCase().includes(PARTNER_ORG_KEYWORD);
}

export const PartnerSearchCategoryEnum = {
  BOOK: '书刊',
  THESES: '学位论文',
  SPECIAL_COLLECTIONS: '特藏资源',
  HUMANITIES_SCIENCE_DATA: '人文社科数据',
} as const;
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

interface ExampleCategory {
  category: string;
  en: string;
  zh: string;
  questions: Array<[string, string]>;
}

const EXAMPLE_CATEGORIES: ExampleCategory[] = [
  {
    category: 'library',
    en: 'Library & Special Collections',
    zh: '馆藏与特藏',
    questions: [
      ['Help me find books on ancient Chinese architecture history', '帮我找关于中国古代建筑史的书籍'],
      ['Rare editions of Tang dynasty poetry in the special collections', '特藏中唐代诗歌的珍稀版本'],
      ['Local chronicles of Jiangnan towns', '江南城镇的地方志'],
    ],
  },
  {
    category: 'thesis',
    en: 'University Theses',
    zh: '学位论文',
    questions: [
      ['Doctoral theses on urban heat islands', '关于城市热岛效应的博士论文'],
      ['Master theses on rural education policy', '关于农村教育政策的硕士论文'],
      ['Theses on the history of maritime trade', '关于海上贸易史的学位论文'],
    ],
  },
  {
    category: 'cs',
    en: 'Computer Science',
    zh: '计算机科学',
    questions: [
      ['Books on compiler design for beginners', '适合初学者的编译器设计书籍'],
      ['Research on federated learning privacy', '联邦学习隐私方面的研究'],
      ['Surveys of graph neural networks', '图神经网络的综述'],
    ],
  },
  {
    category: 'medicine',
    en: 'Medicine',
    zh: '医学',
    questions: [
      ['Clinical studies on type 2 diabetes management', '2 型糖尿病管理的临床研究'],
      ['Textbooks on traditional Chinese medicine pharmacology', '中药药理学教材'],
      ['Research on antibiotic resistance', '抗生素耐药性研究'],
    ],
  },
  {
    category: 'biology',
    en: 'Biology',
    zh: '生物学',
    questions: [
      ['Books on plant genetics', '植物遗传学书籍'],
      ['Studies of coral reef ecosystems', '珊瑚礁生态系统研究'],
      ['Research on CRISPR gene editing', 'CRISPR 基因编辑研究'],
    ],
  },
  {
    category: 'chemistry',
    en: 'Chemistry',
    zh: '化学',
    questions: [
      ['Monographs on organic synthesis', '有机合成专著'],
      ['Research on solid-state batteries', '固态电池研究'],
      ['Green chemistry teaching materials', '绿色化学教学资料'],
    ],
  },
  {
    category: 'finance',
    en: 'Finance',
    zh: '金融',
    questions: [
      ['Books on behavioural finance', '行为金融学书籍'],
      ['Research on central bank digital currencies', '央行数字货币研究'],
      ['Data on regional economic development', '区域经济发展数据'],
    ],
  },
];

export interface PartnerExample {
  uuid: string;
  category: string;
  category_en: string;
  category_zh: string;
  en: string;
  zh: string;
}

export const PARTNER_SEARCH_EXAMPLES: PartnerExample[] = EXAMPLE_CATEGORIES.flatMap((group) =>
  group.questions.map(([en, zh], index) => ({
    uuid: `partner-${group.category}-${index + 1}`,
    category: group.category,
    category_en: group.en,
    category_zh: group.zh,
    en,
    zh,
  })),
);
