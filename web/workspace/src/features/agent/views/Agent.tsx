// Stand-in until the agent step views land: the step's title.
import type { EventNode } from '../../chat/eventTree';

export function Agent({ agent }: { agent: EventNode }) {
  return <div className="tsr-agent">{String(agent.end?.data?.action ?? agent.start?.data?.action ?? '')}</div>;
}
