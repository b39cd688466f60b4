import { eventToMessages, mergeMessages, unwrapFence, type ActivityEvent, type ChatMessage } from './chatMessages';
import { farewellsIn, greetingsIn, pickRandom, startingLineIn, stoppedLineIn } from './agentLines';
import i18n from '../../i18n';

const NOW = 1_700_000_000_000;
const labels: Record<string, string> = { created: 'Created', appended: 'Appended', modified: 'Modified' };
const convert = (event: ActivityEvent, index = 3) =>
  eventToMessages(event, { index, now: NOW, fileModeLabel: (mode) => labels[mode] ?? null });
const brief = (event: ActivityEvent) => convert(event).map((m) => [m.role, m.contentType, m.content]);

describe('activity events as messages', () => {
  test.each(['task', 'repro_run', 'quorin_parse_start', 'quorin_parse_done', 'quorin_parse_error', 'context_updated'])(
    '"%s" adds nothing',
    (type) => expect(convert({ type, message: 'x', summary: 'y' })).toEqual([]),
  );

  test.each<[string, ActivityEvent, unknown[]]>([
    ['user input: message', { type: 'user_input', message: 'hi', summary: 's' }, [['user', 'text', { text: 'hi' }]]],
    ['user input: summary', { type: 'user_input', summary: 's' }, [['user', 'text', { text: 's' }]]],
    [
      'Bash tool',
      { type: 'tool', toolName: 'Bash', summary: 'sum', detail: { toolInput: { description: 'List files', command: 'ls' }, toolResult: 'a\nb' } },
      [['system', 'bash', { description: 'List files', command: 'ls', output: 'a\nb' }]],
    ],
    ['Bash tool without any description', { type: 'tool', toolName: 'Bash', detail: { toolInput: { command: 'ls' } } }, []],
    ['Read tool', { type: 'tool', toolName: 'Read', summary: 'reading' }, []],
    ['Glob tool', { type: 'tool', toolName: 'Glob', summary: 'x' }, []],
    ['Grep tool', { type: 'tool', toolName: 'Grep', summary: 'x' }, []],
    ['other tool', { type: 'tool', toolName: 'WebFetch', summary: 'fetching' }, [['system', 'markdown', { text: '🔧 **WebFetch**\nfetching' }]]],
    ['other tool without summary', { type: 'tool', toolName: 'WebFetch' }, []],
    ['copy start', { type: 'copy_start', message: 'Copying' }, [['system', 'markdown', { text: 'Copying' }]]],
    ['copy progress', { type: 'copy_progress', summary: '50%' }, [['system', 'markdown', { text: '50%' }]]],
    ['copy done', { type: 'copy_done', message: 'Copied' }, [['system', 'markdown', { text: 'Copied' }]]],
    ['search start', { type: 'tessarka_search_start', query: 'rag' }, [['system', 'markdown', { text: '🔍 **Deep searching** rag' }]]],
    ['search done', { type: 'tessarka_search_done', paper_count: 12 }, [['system', 'markdown', { text: '✅ **Search complete** Found 12 papers' }]]],
    ['search done without count', { type: 'tessarka_search_done', query: 'rag' }, [['system', 'markdown', { text: '🔗 **Search session established** rag' }]]],
    ['search session', { type: 'tessarka_search_session', query: 'rag' }, [['system', 'markdown', { text: '🔗 **Search session established** rag' }]]],
    [
      'ssh exec with stdout',
      { type: 'ssh_exec', exit_status: 0, command: 'nvidia-smi', stdout: 'ok', stderr: 'warn' },
      [['system', 'bash', { description: 'SSH command execution (Exit status: 0)', command: 'nvidia-smi', output: 'ok' }]],
    ],
    [
      'ssh exec with stderr only',
      { type: 'ssh_exec', exit_status: 1, command: 'x', stderr: 'boom' },
      [['system', 'bash', { description: 'SSH command execution (Exit status: 1)', command: 'x', output: 'boom' }]],
    ],
    ['file uploaded', { type: 'file_uploaded', filename: 'a.pdf' }, [['system', 'markdown', { text: '📎 **File uploaded** a.pdf' }]]],
    ['message with a markdown fence', { type: 'message', message: '```markdown\n# Plan\n- a\n```' }, [['system', 'markdown', { text: '# Plan\n- a' }]]],
    ['message from summary', { type: 'message', summary: 'plain' }, [['system', 'markdown', { text: 'plain' }]]],
    ['other: thinking first', { type: 'step', detail: { thinking: 'hmm' }, summary: 's', message: 'm' }, [['system', 'markdown', { text: 'hmm' }]]],
    ['other: message last', { type: 'step', message: '```\ncode only\n```' }, [['system', 'markdown', { text: 'code only' }]]],
    ['other: empty', { type: 'step' }, []],
    ['other: a tool without thinking', { type: 'step', toolName: 'X', summary: 's' }, []],
  ])('%s', (_name, event, expected) => {
    expect(brief(event)).toEqual(expected);
  });

  test('a question becomes a card without a bubble', () => {
    const [card] = convert({
      type: 'question',
      questionId: 'q1',
      question: { question: 'Which GPU?', header: 'GPU', options: [{ label: 'A100' }, { label: 'H100' }], multiSelect: true },
    });
    expect(card).toMatchObject({
      role: 'system',
      contentType: 'question',
      showBubble: false,
      content: { question: 'Which GPU?', questionId: 'q1', header: 'GPU', multiSelect: true, isAnswered: false },
    });
    expect(convert({ type: 'question', questionId: 'q2', question: 'Plain?' })[0].content.question).toBe('Plain?');
  });

  test('answers become one user text each, numbered by event', () => {
    const messages = convert({ type: 'answered', questionId: 'q1', answers: { 'Which GPU?': 'A100', Also: ['x', 'y'] } }, 7);
    expect(messages.map((m) => [m.id, m.role, m.content.text])).toEqual([
      ['answered-7-0', 'user', 'A100'],
      ['answered-7-1', 'user', 'x'],
      ['answered-7-2', 'user', 'y'],
    ]);
  });

  test.each([
    ['notes.md', 'created', '📝', 'Created'],
    ['data.json', 'appended', '📋', 'Appended'],
    ['paper.pdf', 'modified', '📄', 'Modified'],
    ['train.py', 'overwrite', '🐍', 'overwrite'],
    ['App.tsx', undefined, '📘', 'create'],
    ['index.js', 'created', '📒', 'Created'],
    ['Makefile', 'created', '📄', 'Created'],
  ])('a write of %s (mode %s) is a file card with %s and "%s"', (name, mode, icon, label) => {
    const [card] = convert({
      type: 'tool',
      toolName: 'ChunkWrite',
      detail: { toolInput: { file_path: `/work/out/${name}`, mode, content: '1\n2\n3\n4\n5\n6\n7' } },
    });
    expect(card.content).toEqual({ fileName: name, filePath: `/work/out/${name}`, preview: '1\n2\n3\n4\n5', icon, label });
  });

  test('ids and times come from the event, else from now', () => {
    expect(convert({ type: 'message', message: 'a', ts: 1234 }, 0)[0]).toMatchObject({ id: 'sse-0-1234', timestamp: 1234 });
    expect(convert({ type: 'message', message: 'a' }, 5)[0]).toMatchObject({ id: `sse-5-${NOW}`, timestamp: NOW });
  });

  test.each([
    ['```md\nx\n```', 'x'],
    ['```\nx\n```', 'x'],
    ['text ```\nx\n```', 'text ```\nx\n```'],
    ['```python\nx\n```', '```python\nx\n```'],
  ])('fence heuristic: %j -> %j', (text, expected) => expect(unwrapFence(text)).toBe(expected));
});

describe('merging', () => {
  const local = (text: string, timestamp: number): ChatMessage => ({
    id: `local-${timestamp}`,
    role: 'user',
    contentType: 'text',
    content: { text },
    status: 'pending',
    timestamp,
    localGenerate: true,
  });
  const echo = (text: string, timestamp: number): ChatMessage => ({
    id: `sse-1-${timestamp}`,
    role: 'user',
    contentType: 'text',
    content: { text },
    status: 'sent',
    timestamp,
  });

  test.each([
    [20_000, 1],
    [40_000, 2],
  ])('an echo %i ms after the typed text leaves %i user messages', (delay, count) => {
    const merged = mergeMessages([local(' hello ', NOW)], [echo('hello', NOW + delay)]);
    expect(merged).toHaveLength(count);
    if (count === 1) expect(merged[0]).toMatchObject({ id: `sse-1-${NOW + delay}`, status: 'sent', timestamp: NOW + delay });
  });

  test('known ids are not added twice and the list stays sorted by time', () => {
    const later = echo('b', NOW + 5);
    const earlier = { ...echo('a', NOW), role: 'system' as const };
    expect(mergeMessages([later], [earlier, later]).map((m) => m.id)).toEqual([earlier.id, later.id]);
  });

  // Batches merged one after another (the stream's way) give what one merge of all of them gives,
  // and merging into the same old list twice gives the same list both times.
  test.each([
    ['in order', [[echo('a', NOW), echo('b', NOW + 1)], [echo('c', NOW + 2)]]],
    ['out of order and equal times', [[echo('a', NOW + 5), echo('b', NOW + 1)], [{ ...echo('c', NOW + 1), id: 'c' }, echo('d', NOW - 3)], [echo('a', NOW + 5)]]],
    ['several late ones of one time in one batch', [[echo('a', NOW + 10), echo('b', NOW + 20)], [{ ...echo('c', NOW + 5), id: 'c' }, { ...echo('d', NOW + 5), id: 'd' }, echo('e', NOW + 15), echo('f', NOW + 25), { ...echo('g', NOW + 10), id: 'g' }]]],
    ['typed, then echoed later', [[local('hi', NOW)], [echo('x', NOW + 1)], [echo('hi', NOW + 2_000), echo('hi', NOW + 3_000)]]],
  ] as [string, ChatMessage[][]][])('batches %s', (_name, batches) => {
    let list: ChatMessage[] = [];
    for (const batch of batches) {
      const once = mergeMessages(list, batch);
      expect(mergeMessages(list, batch)).toEqual(once);
      list = once;
    }
    const fresh = batches.slice(1).reduce((all, batch) => mergeMessages([...all], batch), mergeMessages([], batches[0]).slice());
    expect(list).toEqual(fresh);
  });
});

test('texts: 98 greetings, 100 farewells, the start line by language', async () => {
  // The Chinese lines are read from the Chinese texts, which load when that language is wanted.
  await i18n.loadLanguages('zh');
  expect(greetingsIn('en')).toHaveLength(98);
  expect(farewellsIn('en')).toHaveLength(100);
  expect(new Set(greetingsIn('en')).size).toBe(98);
  expect(greetingsIn('en')[0]).toBe('Welcome, seeker of knowledge. The journey of wisdom begins with a good question.');
  expect(greetingsIn('zh-CN')[0]).toBe('欢迎你，求知的人。智慧之旅始于一个好问题。');
  expect(startingLineIn('zh-CN')).toBe('学术Agent启动中，请稍后');
  expect(stoppedLineIn('en')).toBe('Zerevuz Orore stopped');
  expect(pickRandom(farewellsIn('en'), () => 0.9999)).toBe(farewellsIn('en')[99]);
});
