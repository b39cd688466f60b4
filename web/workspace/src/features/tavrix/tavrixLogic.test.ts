import {
  MAX_FILE_BYTES,
  buildChatMessages,
  buildUserPrompt,
  convertWorkflowToProject,
  downloadName,
  flowPhases,
  gpuModelInfo,
  isOpenableAddress,
  looksLikeMarkdown,
  planProgress,
  unwrapMarkdownFence,
  uploadRefusal,
  type ActivityEntry,
  type TavrixWorkflow,
} from './tavrixLogic';

const wf = (fields: Partial<TavrixWorkflow>): TavrixWorkflow => ({ workflowId: 'w1', workflowType: 'tavrix', ...fields });

test.each([
  ['plan done, no run', wf({ runStatus: null, planStatus: 'done' }), 'pending'],
  ['plan running, no run', wf({ runStatus: null, planStatus: 'running' }), 'running'],
  ['run done', wf({ runStatus: 'done' }), 'completed'],
  ['run failed', wf({ runStatus: 'failed' }), 'failed'],
  ['run paused', wf({ runStatus: 'paused' }), 'paused'],
  ['run pending', wf({ runStatus: 'pending' }), 'running'],
  ['other type, plan done', { workflowId: 'w', workflowType: 'idea_discovery', planStatus: 'done' }, 'completed'],
  ['tavrix without run field, plan failed', { workflowId: 'w', workflowType: 'tavrix', planStatus: 'failed' }, 'failed'],
  ['other type, plan going', { workflowId: 'w', planStatus: 'running' }, 'running'],
] as [string, TavrixWorkflow, string][])('history status: %s', (_name, workflow, status) => {
  expect(convertWorkflowToProject(workflow).status).toBe(status);
});

test('history entry: title fallback, GPU from the task output first, date part of the first task', () => {
  expect(
    convertWorkflowToProject(
      wf({
        title: '',
        gpuConfig: { gpu_name_set: ['A100'] },
        gpuTask: { output: { gpuConfig: { gpu_name_set: ['H100', 'A100'] } } },
        literatureTask: { createdAt: '2026-06-04T10:00:00Z' },
        planTask: { createdAt: '2026-06-05T10:00:00Z' },
      }),
    ),
  ).toEqual({ id: 'w1', title: 'Untitled Experiment', status: 'running', gpu: 'H100', date: '2026-06-04' });
  expect(convertWorkflowToProject(wf({ title: 'T', gpuConfig: { gpu_name_set: ['A100'] }, planTask: { createdAt: '2026-06-05T1' } })))
    .toMatchObject({ title: 'T', gpu: 'A100', date: '2026-06-05' });
});

test.each([
  [-1, 0],
  [0, 0],
  [4.5, 45],
  [9, 90],
  [14, 95],
  [60, 98],
  [100_000, 98],
])('plan progress after %s min is %s %%', (minutes, percent) => {
  const created = '2026-01-01T00:00:00Z';
  expect(planProgress(created, Date.parse(created) + minutes * 60_000)).toBe(percent);
});

test.each([
  ['three into an empty list', 0, [1, 1, 1], null],
  ['a fourth file', 3, [1], 'tooMany'],
  ['three files when two are listed', 2, [1, 1, 1], 'tooMany'],
  ['one file when two are listed', 2, [1], null],
  ['exactly 100 MiB', 0, [MAX_FILE_BYTES], 'tooLarge'],
  ['one byte under 100 MiB', 0, [MAX_FILE_BYTES - 1], null],
])('upload batch: %s', (_name, listed, sizes, refusal) => {
  expect(uploadRefusal(listed as number, (sizes as number[]).map((size) => ({ size })))).toBe(refusal);
});

test.each([
  ['en', 'Use & + care', 'Use & + care\n      **所有回复内容请使用英文**'],
  ['zh', '', '\n      **所有回复内容请使用中文**'],
  ['fr', 'x', 'x\n      **所有回复内容请使用中文**'],
])('prompt in %s', (language, instructions, prompt) => {
  expect(buildUserPrompt(instructions, language)).toBe(prompt);
});

test.each([
  ['running', { runStatus: 'running' }, ['completed', 'completed', 'active', 'waiting']],
  ['done', { runStatus: 'done' }, ['completed', 'completed', 'completed', 'completed']],
  ['failed', { runStatus: 'failed' }, ['completed', 'completed', 'failed', 'waiting']],
  ['plan done', { planStatus: 'done' }, ['completed', 'active', 'waiting', 'waiting']],
  ['confirmed', { confirmed: true, planStatus: 'running' }, ['completed', 'active', 'waiting', 'waiting']],
  ['plan pending', { planStatus: 'pending' }, ['active', 'waiting', 'waiting', 'waiting']],
  ['dialog open', { planModalOpen: true }, ['active', 'waiting', 'waiting', 'waiting']],
  ['paused keeps the previous', { runStatus: 'paused' }, ['completed', 'completed', 'active', 'waiting']],
] as const)('flow phases: %s', (_name, input, phases) => {
  const previous = ['completed', 'completed', 'active', 'waiting'] as const;
  expect(flowPhases({ confirmed: false, planModalOpen: false, ...input }, [...previous])).toEqual(phases);
});

test.each([
  ['container first', wf({ runTask: { context: { deployment: { containers: [{ gpu_name: 'RTX 4090' }] } } }, gpuConfig: { cuda_v: 121 } }), 'RTX 4090', '12.1'],
  ['container without name', wf({ runTask: { context: { deployment: { containers: [{}] } } } }), 'N/A', ''],
  ['confirmed', wf({ gpuTask: { context: { confirmedConfig: { gpu_name_set: ['L40'], cuda_v: 118 } } }, gpuConfig: { gpu_name_set: ['A100'], cuda_v: 120 } }), 'L40', '11.8'],
  ['recommended', wf({ gpuConfig: { gpu_name_set: ['A100'], cuda_v: 120 } }), 'A100', '12.0'],
])('GPU panel: %s', (_name, workflow, model, cuda) => {
  expect(gpuModelInfo(workflow)).toEqual({ model, cuda });
});

test.each([
  ['outputs/run-1/artifacts.zip', 'artifacts.zip'],
  ['', 'artifacts.tar.gz'],
  [undefined, 'artifacts.tar.gz'],
])('download name of key %s', (key, name) => expect(downloadName(key)).toBe(name));

test.each([
  ['# Title', true],
  ['####### seven', false],
  ['- item', true],
  ['+ item', true],
  ['-item', false],
  ['1. first', true],
  ['so **bold**', true],
  ['snake__case', true],
  ['```\ncode\n```', true],
  ['a | b | c', true],
  ['a | b', false],
  ['plain text', false],
])('markdown heuristic: %j', (text, markdown) => expect(looksLikeMarkdown(text)).toBe(markdown));

test('a markdown fence is unwrapped, another fence stays', () => {
  expect(unwrapMarkdownFence('```markdown\n# Plan\n- a\n```')).toBe('# Plan\n- a');
  expect(unwrapMarkdownFence('```python\nx = 1\n```')).toBe('```python\nx = 1\n```');
});

test.each([
  ['https://x.org/a', true],
  ['/app/tavrix', true],
  ['//evil.org', false],
  ['javascript:alert(1)', false],
  [42, false],
])('address %s openable: %s', (address, openable) => expect(isOpenableAddress(address)).toBe(openable));

describe('chat from the activity log', () => {
  const T0 = Date.parse('2026-06-01T10:00:00Z');
  const at = (seconds: number) => new Date(T0 + seconds * 1000).toISOString();
  const texts = (logs: ActivityEntry[], extra: Partial<Parameters<typeof buildChatMessages>[0]> = {}) =>
    buildChatMessages({ logs, local: [], now: T0 + 999_000, ...extra });

  test('an empty log has no messages', () => expect(texts([])).toEqual([]));

  test.each([
    ['task entries are skipped, welcome at its time', [{ type: 'task', createdAt: at(5) }, { type: 'message', message: 'hi', ts: at(6) }], ['welcome@5', 'agent:hi@6']],
    ['welcome at the first entry ts without a task', [{ type: 'message', message: 'hi', ts: at(7) }], ['welcome@7', 'agent:hi@7']],
    ['user input, message before summary', [{ type: 'user_input', message: 'go', summary: 's', ts: at(1) }], ['welcome@1', 'user:go@1']],
    ['empty user input skipped', [{ type: 'user_input', ts: at(1) }], ['welcome@1']],
    ['thinking before summary before message', [{ type: 'x', detail: { thinking: 't' }, summary: 's', message: 'm', ts: at(1) }], ['welcome@1', 'agent:t@1']],
    ['no text skipped', [{ type: 'x', ts: at(1) }], ['welcome@1']],
    ['bash shows its description', [{ type: 'x', toolName: 'Bash', summary: 'Bash ls', detail: { toolInput: { description: 'List files' } }, ts: at(1) }], ['welcome@1', 'agent:List files@1']],
    ['bash by summary', [{ type: 'x', summary: 'Bash ls', detail: { toolInput: { description: 'List' } }, ts: at(1) }], ['welcome@1', 'agent:List@1']],
    ['sorted by time', [{ type: 'x', message: 'b', ts: at(9) }, { type: 'x', message: 'a', ts: at(3) }], ['welcome@9', 'agent:a@3', 'agent:b@9']],
  ] as [string, ActivityEntry[], string[]][])('%s', (_name, logs, expected) => {
    const seen = texts(logs).map((m) => (m.kind === 'welcome' ? `welcome@${(m.time - T0) / 1000}` : `${m.role}:${m.text}@${(m.time - T0) / 1000}`));
    expect(seen.sort()).toEqual([...expected].sort());
  });

  test('a written file shows its name and the first five lines in a fence', () => {
    const [, written] = texts([{ type: 'x', toolName: 'ChunkWrite', detail: { toolInput: { file_path: 'src/train.py', content: '1\n2\n3\n4\n5\n6' } }, ts: at(1) }]);
    expect(written.text).toBe('Written to file train.py\n```\n1\n2\n3\n4\n5\n```');
  });

  test('questions: the newest open one awaits; answered ones are marked; answers become user messages', () => {
    const ask = (id: string, seconds: number): ActivityEntry => ({
      type: 'x',
      toolName: 'AskUserQuestion',
      questionId: id,
      detail: { toolInput: { questions: [{ question: `Q ${id}?`, options: [{ label: 'Yes' }, { label: 'No' }] }] } },
      ts: at(seconds),
    });
    const logs = [ask('q1', 1), { type: 'answered', questionId: 'q1', answers: { 'Q q1?': 'Yes' }, ts: at(2) }, ask('q2', 3)];
    const messages = texts(logs);
    const q1 = messages.find((m) => m.questionId === 'q1')!;
    const q2 = messages.find((m) => m.questionId === 'q2')!;
    expect([q1.answered, q1.awaiting, q2.answered, q2.awaiting]).toEqual([true, undefined, undefined, true]);
    expect(q2.options?.map((o) => o.label)).toEqual(['Yes', 'No']);
    expect(messages.filter((m) => m.role === 'user').map((m) => m.text)).toEqual(['Yes']);
    // A message typed after the question means it no longer waits.
    const later = buildChatMessages({ logs, local: [{ id: 'l1', text: 'hm', time: T0 + 10_000 }], now: T0 });
    expect(later.find((m) => m.questionId === 'q2')!.awaiting).toBeUndefined();
  });

  test('a question entry takes its text from the question object, else summary', () => {
    const messages = texts([
      { type: 'question', questionId: 'a', question: { header: 'Pick one' }, ts: at(1) },
      { type: 'question', questionId: 'b', summary: 'Fallback', ts: at(2) },
      { type: 'question', summary: 'no id', ts: at(3) },
    ]);
    expect(messages.slice(1).map((m) => [m.kind, m.text])).toEqual([
      ['question', 'Pick one'],
      ['question', 'Fallback'],
      ['text', 'no id'],
    ]);
  });

  test.each([
    ['stays pending until echoed', [], [{ id: 'l', text: 'hello', time: T0 }], 1],
    ['echoed as user input', [{ type: 'user_input', message: 'hello', ts: at(1) }], [{ id: 'l', text: 'hello', time: T0 }], 0],
    ['echoed as the answer to its question', [{ type: 'answered', questionId: 'q', answers: { Q: 'hello' }, ts: at(1) }], [{ id: 'l', text: 'hello', time: T0, questionId: 'q' }], 0],
    ['an answer to another question is no echo', [{ type: 'answered', questionId: 'z', answers: { Q: 'hello' }, ts: at(1) }], [{ id: 'l', text: 'hello', time: T0, questionId: 'q' }], 1],
  ] as [string, ActivityEntry[], { id: string; text: string; time: number; questionId?: string }[], number][])(
    'typed message %s',
    (_name, logs, local, pending) => {
      expect(buildChatMessages({ logs, local, now: T0 }).filter((m) => m.pending)).toHaveLength(pending);
    },
  );

  test.each([
    ['done', 'Experiment completed', false],
    ['failed', 'Experiment failed', true],
  ] as const)('a %s run ends with its closing line', (runStatus, text, retry) => {
    const messages = texts([{ type: 'x', message: 'm', ts: at(50) }], { runStatus });
    expect(messages[messages.length - 1]).toMatchObject({ kind: 'closing', text, retry });
  });
});
