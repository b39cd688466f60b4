// What the agent workspaces read from an agent's activity log: one entry per step the agent took,
// and the questions it asks the user.

export interface QuestionOption {
  label: string;
  description?: string;
}

export interface QuestionObject {
  question?: string;
  header?: string;
  options?: QuestionOption[];
  multiSelect?: boolean;
}

/** One entry of the activity log; `ToolInput` is what a workspace reads of a tool's input. */
export interface ActivityEntry<ToolInput = Record<string, unknown>> {
  type?: string;
  ts?: number | string;
  createdAt?: string;
  message?: string;
  summary?: string;
  toolName?: string;
  detail?: {
    thinking?: string;
    toolResult?: unknown;
    toolInput?: ToolInput;
  } | null;
  questionId?: string;
  question?: string | QuestionObject;
  answers?: Record<string, unknown>;
}
