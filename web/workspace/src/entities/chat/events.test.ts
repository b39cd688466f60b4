import { describe, expect, it } from 'vitest';

import {
  checkIsAppChat,
  checkIsScholarQA,
  getEventType,
  getFlatErrorAndVerification,
  getFlatOnlyVerification,
  isTerminatingEvent,
  processHistoryMessages,
} from './events';
import type { StepNode } from './tree';

describe('event functions', () => {
  it.each([
    ['onAgentStart', [true, false, false, false, false], false],
    ['onAgentEnd', [false, true, false, false, false], true],
    ['onAgentStream', [false, false, true, false, false], false],
    ['onAgentError', [false, false, false, true, false], true],
    ['CANCELLED', [false, false, false, false, true], true],
  ])('%s', (name, flags, terminating) => {
    const t = getEventType(name);
    expect([t.isStartEvent, t.isEndEvent, t.isStreamEvent, t.isErrorEvent, t.isCancelEvent]).toEqual(flags);
    expect(isTerminatingEvent(name)).toBe(terminating);
  });

  it('flat verification lists are breadth first', () => {
    const v = (runId: string, extra: Partial<StepNode> = {}): StepNode => ({ runId, start: { name: 'verification' }, children: [], ...extra });
    const root: StepNode = {
      runId: 'root',
      start: { name: 'verification' },
      children: [
        { runId: 'p', start: { name: 'planner_agent' }, children: [v('deep')] },
        { runId: 'e', start: { name: 'executor_agent' }, error: 'x', children: [] },
        v('top'),
      ],
    };
    expect(getFlatOnlyVerification(root).map((n) => n.runId)).toEqual(['top', 'deep']);
    expect(getFlatErrorAndVerification(root).map((n) => n.runId)).toEqual(['e', 'top', 'deep']);
  });

  it('history messages and path checks', () => {
    expect(processHistoryMessages([{ events: [1] }, { id: 2 }])).toEqual([[1], { id: 2 }]);
    expect(checkIsAppChat('/app/chat/1')).toBe(true);
    expect(checkIsScholarQA('/app/search')).toBe(false);
    expect(checkIsScholarQA('/app/scholar-qa/x')).toBe(true);
  });
});
