// The use cases shown on the agent's landing page: a built-in list, replaced by the published one.
import { getOssUrl, prefixOssUrl } from '@tessarka/common/env';

export type CaseType = 'inspiration' | 'reproduction' | 'survey' | 'gpu';

export interface AgentCase {
  workflowId: string;
  type: CaseType | string;
  title: string;
  tags: string[];
  description: string;
  cover: string;
}

export const CASES_PATH = '/agent/feature-case/cases.json';

export const MOCK_CASES: AgentCase[] = [
  {
    workflowId: 'case-inspiration-1',
    type: 'inspiration',
    title: 'Research ideas for retrieval-augmented evaluation',
    tags: ['RAG', 'Evaluation'],
    description: 'From a one-line interest to three ranked research directions with supporting papers.',
    cover: 'inspiration.png',
  },
  {
    workflowId: 'case-reproduction-1',
    type: 'reproduction',
    title: 'Reproducing a graph attention network',
    tags: ['GNN', 'PyTorch'],
    description: 'Reads the paper, plans the experiment and reruns the main table on a rented GPU.',
    cover: 'reproduction.png',
  },
  {
    workflowId: 'case-survey-1',
    type: 'survey',
    title: 'A literature review of LLM safety',
    tags: ['LLM', 'Safety'],
    description: 'Collects, groups and summarises the recent work into a structured review.',
    cover: 'survey.png',
  },
  {
    workflowId: 'case-gpu-1',
    type: 'gpu',
    title: 'Provisioning a GPU server',
    tags: ['GPU', 'SSH'],
    description: 'Starts a GPU session, installs the environment and runs a smoke test.',
    cover: 'gpu.png',
  },
];

/** The base of the published cases: the content host and its environment folder. */
export function casesBase(): string {
  return `${getOssUrl()}/${prefixOssUrl()}`;
}

const absolute = (address: string) => /^https?:\/\//i.test(address);

/** The cover as an address: absolute http(s) addresses stay, names go below the cases folder. */
export function coverAddress(cover: string, base = casesBase()): string {
  return absolute(cover) ? cover : `${base}/agent/feature-case/${cover}`;
}

/** The published cases, or null when they cannot be had (the built-in list then stays). */
export async function loadCases(fetcher: typeof fetch = fetch): Promise<AgentCase[] | null> {
  try {
    const base = casesBase();
    const response = await fetcher(`${base}${CASES_PATH}`);
    if (!response.ok) return null;
    const body = (await response.json()) as { data?: unknown };
    if (!Array.isArray(body?.data)) return null;
    return (body.data as AgentCase[]).map((entry) => ({ ...entry, cover: coverAddress(String(entry.cover ?? ''), base) }));
  } catch {
    return null;
  }
}
