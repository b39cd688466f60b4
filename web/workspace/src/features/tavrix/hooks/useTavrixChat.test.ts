import { describe, expect, test } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { buildChatMessages, ChatLog, type ActivityEntry, type LocalMessage, type RunStatus } from '../tavrixLogic';
import { advanceChat } from './useTavrixChat';

const T0 = Date.parse('2026-06-01T10:00:00Z');
const NOW = T0 + 500_000;
const at = (seconds: number) => new Date(T0 + seconds * 1000).toISOString();

// The entries a recorded activity stream hands the chat, as the service's subscription reads them:
// JSON records (task records go elsewhere), other lines as plain messages, no end record.
function recordedEntries(name: string): ActivityEntry[] {
  const entries: ActivityEntry[] = [];
  for (const chunk of (fixtureByName(name) as { chunks: string[] }).chunks) {
    for (const line of chunk.split('\n')) {
      if (!line.startsWith('data: ')) continue;
      const payload = line.slice(6);
      if (/^\[(DONE|PENDING)\]/.test(payload)) continue;
      let record: unknown;
      try {
        record = JSON.parse(payload);
      } catch {
        record = { type: 'message', message: payload };
      }
      if (record && typeof record === 'object' && !('task' in record)) entries.push(record as ActivityEntry);
    }
  }
  return entries;
}

const ask = (id: string, seconds: number | undefined, question = `Q ${id}?`): ActivityEntry => ({
  type: 'question',
  questionId: id,
  question: { question, options: [{ label: 'Yes' }, { label: 'No' }] },
  ...(seconds === undefined ? {} : { ts: at(seconds) }),
});

// Orders the recorded stream cannot show: the start entry late, answers before their question, the
// same question twice, times going back, entries without a time.
const edgeLog: ActivityEntry[] = [
  { type: 'message', message: 'before the start', ts: at(20) },
  { type: 'answered', questionId: 'q2', answers: { 'Q q2?': 'No' }, ts: at(21) },
  { type: 'repro_run', createdAt: at(10) },
  { type: 'task', createdAt: at(3) },
  ask('q1', 30),
  { type: 'message', message: 'late but early', ts: at(15) },
  ask('q2', 31),
  { type: 'user_input', message: 'go on', ts: at(31) },
  { type: 'message', message: 'no time' },
  ask('q1', 32, 'Q q1 again?'),
  { type: 'answered', questionId: 'q1', answers: { a: 'Yes', b: 'Both' }, summary: 'answered here', ts: at(33) },
  ask('q3', 34),
  { type: 'message', message: 'same time', ts: at(34) },
];

const logs: [string, ActivityEntry[]][] = [
  ['recorded reproduction run', recordedEntries('tavrix-activities')],
  ['recorded agent run', recordedEntries('agent-activities')],
  ['edge orders', edgeLog],
];

const typed = (id: string, text: string, seconds: number, extra: Partial<LocalMessage> = {}): LocalMessage => ({ id, text, time: T0 + seconds * 1000, ...extra });
const locals: [string, LocalMessage[]][] = [
  ['nothing typed', []],
  ['typed and echoed', [typed('l1', 'go on', 1), typed('l2', 'A100', 2, { questionId: 'q1' }), typed('l3', 'newstest2014', 40, { questionId: 'q-tx-1' })]],
  ['typed, waiting or failed', [typed('l1', 'hello', 25), typed('l2', 'Maybe', 35, { questionId: 'q3' }), typed('l3', 'lost', 34, { failed: true })]],
  ['typed before everything', [typed('l1', 'early', -100, { questionId: 'q2' })]],
];
const statuses: RunStatus[] = ['running', 'done', 'failed'];

// Every way to cut a log into reads: one read, a cut at each place, one entry per read.
function splits(entries: ActivityEntry[]): ActivityEntry[][][] {
  const result = [[entries], entries.map((entry) => [entry])];
  for (let cut = 1; cut < entries.length; cut += 1) result.push([entries.slice(0, cut), entries.slice(cut)]);
  return result;
}

describe('the chat built read by read equals the chat of the whole log', () => {
  test.each(logs)('%s', (_name, entries) => {
    for (const reads of splits(entries)) {
      const chat = new ChatLog();
      let seen: ActivityEntry[] = [];
      for (const read of reads) {
        chat.append(read, NOW);
        seen = seen.concat(read);
        for (const [, local] of locals) {
          for (const runStatus of statuses) {
            expect(chat.view(local, runStatus)).toStrictEqual(buildChatMessages({ logs: seen, local, runStatus, now: NOW }));
          }
        }
      }
    }
  });
});

test('a view leaves the chat as it was: typed answers and waiting flags are not kept', () => {
  const chat = new ChatLog();
  chat.append(edgeLog, NOW);
  const plain = chat.view([]);
  chat.view([typed('l1', 'Maybe', 40, { questionId: 'q3' })], 'done');
  expect(chat.view([])).toStrictEqual(plain);
  expect(plain.find((message) => message.questionId === 'q3')?.awaiting).toBe(true);
});

describe('following the workflow hook\'s list', () => {
  const [first, second, third] = recordedEntries('tavrix-activities');
  const texts = (state: ReturnType<typeof advanceChat>) => state.chat.view([]).map((message) => message.text);

  test.each([
    ['the list grows', [[first], [first, second], [first, second, third]], 3],
    ['the same list again', [[first, second], [first, second]], 2],
    ['emptied by a retry', [[first, second], []], 0],
    ['a new stream', [[first, second], [third]], 1],
    ['shorter', [[first, second, third], [first]], 1],
  ] as [string, ActivityEntry[][], number][])('%s', (_name, lists, entries) => {
    let state: ReturnType<typeof advanceChat> | null = null;
    for (const list of lists) state = advanceChat(state, list, NOW);
    const last = lists[lists.length - 1];
    expect(state!.chat.length).toBe(entries);
    expect(texts(state!)).toEqual(buildChatMessages({ logs: last, local: [], now: NOW }).map((message) => message.text));
  });
});
