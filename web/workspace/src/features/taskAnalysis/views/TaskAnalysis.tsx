// Stub until the task panel lands.
import type { EventNode } from '../../chat/eventTree';

export interface TaskAnalysisProps {
  nodes: EventNode[];
  selectedNode?: number | null;
  selectedQueryIndex?: number | null;
  onNodeClick?: (stage: number, query: number) => void;
}

export function TaskAnalysis(_props: TaskAnalysisProps) {
  return null;
}

export function LibraryChatTaskAnalysis(_props: TaskAnalysisProps) {
  return null;
}
