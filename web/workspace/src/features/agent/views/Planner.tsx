// A planner step: its thought, or its raw content when that is not JSON.
import type { SearchStreamEvent } from '../../../entities/chat';
import { MarkdownRenderer } from '../../../entities/markdown';
import { extractJsonFromMarkdown } from '../stepContent';

export function Planner({ end }: { end: SearchStreamEvent }) {
  const content = end.data?.content;
  const parsed = (typeof content === 'string' ? extractJsonFromMarkdown(content) : content) as
    | { thought?: unknown }
    | undefined;
  const shown = parsed && typeof parsed === 'object' ? parsed.thought : content;
  return <MarkdownRenderer content={shown ?? ''} />;
}
