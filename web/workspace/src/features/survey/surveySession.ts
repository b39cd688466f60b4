// What the review page does with the session's runs, and how it readies a cited paper for the
// reference dialog. Pure: the page's hook feeds it the service's answers and acts on the plan.
import { isHttpAddress } from '../../utils/url';
import type { SurveyRunParams } from './hooks/useSseSurvey';
import { chooseRun, type SurveyPaper, type SurveyRun } from './surveyContent';

/** The review's language for an interface language: Chinese of any region is 'zh', others by their first two letters. */
export const reviewLanguage = (lang: string | undefined) => (lang && lang.toLowerCase().startsWith('zh') ? 'zh' : lang ? lang.slice(0, 2) : 'en');

export type RunPlan =
  | { kind: 'replay'; lang: string; request: { survey_session_id: string; survey_root_id: string } }
  | { kind: 'start'; lang: string; params: SurveyRunParams };

export interface RunPlanInput {
  uuid: string;
  language: string;
  library: boolean;
  perfectCount?: string;
  useLatestRun?: boolean;
  /** The library's hand-over of chosen items; read only when a library review starts afresh. */
  libraryItemIds: () => unknown[] | null;
}

/**
 * Replay the chosen full run, or start one: again with the session's own run's parameters, else with
 * the route's count (or the library's items) in the language asked for.
 */
export function planRun(runs: SurveyRun[], input: RunPlanInput): RunPlan {
  const { uuid, language, library, perfectCount } = input;
  const chosen = chooseRun(runs, language, { hasCount: !!perfectCount, useLatestRun: input.useLatestRun });
  if (runs.length > 0 && chosen?.survey_root_id && chosen.survey_session_id) {
    return {
      kind: 'replay',
      lang: chosen.lang ?? language,
      request: { survey_session_id: chosen.survey_session_id, survey_root_id: chosen.survey_root_id },
    };
  }
  const own = runs.find((run) => run.survey_session_id === uuid);
  let params: SurveyRunParams;
  if (own) {
    params = { ...(own as SurveyRunParams), survey_root_id: null };
  } else {
    params = { taxonomy_only: false, survey_session_id: uuid, lang: language };
    if (library) params.item_ids = input.libraryItemIds() ?? [];
    else {
      const count = Number.parseInt(String(perfectCount ?? ''), 10);
      // Without a count from the route the service picks its own number.
      if (Number.isFinite(count)) params.top_n = count;
    }
  }
  return { kind: 'start', lang: language, params: { ...params, lang: params.lang ?? language } };
}

const CITATION = /^\[\d+\]$/;

/** The citation marker ("[3]") a clicked text stands for, or null. */
export const citationMarker = (text: string | null | undefined): string | null => {
  const marker = (text ?? '').trim();
  return CITATION.test(marker) ? marker : null;
};

/** The paper as the reference dialog shows it: only an http(s) address, and a stand-in for a missing abstract. */
export function referencePaper(paper: SurveyPaper, noAbstract: string): SurveyPaper {
  const abstract = paper.meta?.abstract || paper.abstract;
  const meta = { ...paper.meta };
  if (!isHttpAddress(meta.url)) delete meta.url;
  if (!abstract) meta.abstract = noAbstract;
  return { ...paper, meta, abstract: abstract || noAbstract };
}
