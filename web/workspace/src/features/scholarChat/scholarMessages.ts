// The task records of the scholar Q&A stream: their names, and the values read off one message.
import { metaEntries, placeTaskMessage, type TaskMessage, type TaskRules } from '../../entities/chat';

export type ScholarMessage = TaskMessage;

export const ScholarTaskName = {
  LOOP_START: 'loop_start',
  LOOP_END: 'loop_end',
  THINKING_START: 'scholar_qa_thinking_start',
  THINKING_END: 'scholar_qa_thinking_end',
  SEARCH_START: 'scholar_qa_search_start',
  SEARCH_END: 'scholar_qa_search_end',
  READING_START: 'scholar_qa_read_start',
  READING_END: 'scholar_qa_read_end',
  QA_OUTPUT_STREAM: 'scholar_qa_output_stream',
  SQMD_OUTPUT_STREAM: 'scholar_qa_sqmd_output_stream',
  QA_OUTPUT: 'scholar_qa_output',
  SQMD_OUTPUT: 'scholar_qa_sqmd_output',
  EVIDENCE: 'scholar_qa_evidence',
  MODEL_REJECT: 'scholar_qa_no_answer',
  SENSITIVE_WORD: 'sensitive-word-error',
} as const;

export type ScholarTaskName = (typeof ScholarTaskName)[keyof typeof ScholarTaskName];

const TASK_NAMES: ReadonlySet<string> = new Set(Object.values(ScholarTaskName));

/** The name of the first metadata entry, which the screens and most selectors go by. */
export const firstMetaName = (message: ScholarMessage | null | undefined): string | undefined => {
  const name = metaEntries(message)[0]?.name;
  return typeof name === 'string' ? name : undefined;
};

/** The first task of the Q&A a message reports; a message without one is not kept. */
export function getScholarTaskName(message: ScholarMessage | null | undefined): ScholarTaskName | undefined {
  const entry = metaEntries(message).find((candidate) => typeof candidate.name === 'string' && TASK_NAMES.has(candidate.name));
  return entry?.name as ScholarTaskName | undefined;
}

/** The tasks of the Q&A; the streamed answer pieces are kept joined, one message per task and document. */
export const SCHOLAR_TASKS: TaskRules = {
  taskOf: getScholarTaskName,
  streamed: new Set([ScholarTaskName.QA_OUTPUT_STREAM, ScholarTaskName.SQMD_OUTPUT_STREAM]),
};

/** Places a message into a round list, joining streamed pieces (see placeTaskMessage). */
export const placeMessage = (list: ScholarMessage[], message: ScholarMessage): ScholarMessage[] =>
  placeTaskMessage(list, message, SCHOLAR_TASKS);
