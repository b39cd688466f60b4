// One ended step, shown by the kind of its end.
import type { EventNode } from '../../../entities/chat';
import { LLMAgent } from './LLMAgent';
import { Planner } from './Planner';
import { SearchAgent } from './SearchAgent';
import { Verifier } from './Verifier';
import { WebSearch } from './WebSearch';
import '../agent.css';

export function Agent({ agent }: { agent: EventNode }) {
  const end = agent.end;
  if (!end) return null;
  switch (end.name) {
    case 'llm_agent':
      return <LLMAgent end={end} />;
    case 'search':
      return <SearchAgent end={end} />;
    case 'web_search':
      return <WebSearch end={end} />;
    case 'planner_agent':
      return <Planner end={end} />;
    case 'verification':
      return <Verifier node={agent} />;
    default:
      return null;
  }
}
