import { describe, expect, it } from 'vitest';

import { SseLineSplitter } from './sseLineSplitter';
import { bookableRun, doneRecordText, doneSessionOf, isRunRecordText, parseStreamLine, pendingRunIdOf, type StreamEvent } from './streamEvents';

describe('stream lines', () => {
  it.each<[string, string, StreamEvent | null]>([
    [
      'a run record',
      'data: [PENDING]:{"uuid":"s1","run_id":"r1","category":"search"}',
      {
        kind: 'pending',
        payload: '[PENDING]:{"uuid":"s1","run_id":"r1","category":"search"}',
        text: '{"uuid":"s1","run_id":"r1","category":"search"}',
        run: { uuid: 's1', run_id: 'r1', category: 'search' },
      },
    ],
    ['a run record that is not JSON', 'data: [PENDING]:oops', { kind: 'pending', payload: '[PENDING]:oops', text: 'oops', run: null }],
    ['a run record of a list', 'data: [PENDING]:[1]', { kind: 'pending', payload: '[PENDING]:[1]', text: '[1]', run: null }],
    ['an end record', 'data: [DONE]: {"uuid":"s1"}\r', { kind: 'done', payload: '[DONE]: {"uuid":"s1"}', text: ' {"uuid":"s1"}', done: { uuid: 's1' } }],
    ['an empty end record', 'data: [DONE]:', { kind: 'done', payload: '[DONE]:', text: '', done: null }],
    ['a replay', 'data: {"history":[{"a":1}]}', { kind: 'history', payload: '{"history":[{"a":1}]}', record: { history: [{ a: 1 }] } }],
    ['a record', 'data: {"event":"onAgentStart","history":3}', { kind: 'record', payload: '{"event":"onAgentStart","history":3}', record: { event: 'onAgentStart', history: 3 } }],
    ['a JSON number', 'data: 42', { kind: 'record', payload: '42', record: 42 }],
    ['JSON null', 'data: null', { kind: 'record', payload: 'null', record: null }],
    ['plain text', 'data: plain progress line', { kind: 'text', payload: 'plain progress line' }],
    ['cut JSON', 'data: {"event":', { kind: 'text', payload: '{"event":' }],
    ['a lower-case mark is text', 'data: [done]:{}', { kind: 'text', payload: '[done]:{}' }],
    ['a comment', ': keep-alive', null],
    ['another field', 'event: update', null],
    ['a data line without a space', 'data:{"a":1}', null],
    ['an empty data line', 'data:   ', null],
    ['an empty line', '', null],
  ])('%s', (_name, line, event) => {
    expect(parseStreamLine(line)).toEqual(event);
  });

  it('a record split over chunks is parsed once, whole', () => {
    const events: (StreamEvent | null)[] = [];
    const splitter = new SseLineSplitter();
    for (const chunk of ['data: [PEN', 'DING]:{"uuid":"s', '1","run_id":"r1"}\n', 'data: {"a"', ':1}\ndata: [DONE]:{}']) {
      splitter.push(chunk, (line) => events.push(parseStreamLine(line)));
    }
    splitter.finish((line) => events.push(parseStreamLine(line)));
    expect(events.map((event) => event?.kind)).toEqual(['pending', 'record', 'done']);
    expect(pendingRunIdOf(events[0]!)).toBe('r1');
  });
});

describe('what a record means', () => {
  const event = (payload: string) => parseStreamLine(`data: ${payload}`)!;

  it.each([
    ['[PENDING]:{"uuid":"s1","run_id":"r1","category":"search"}', { session: 's1', record: { uuid: 's1', run_id: 'r1', runId: 'r1', category: 'search' } }],
    ['[PENDING]:{"uuid":7}', { session: '7', record: { uuid: 7, runId: undefined } }],
    ['[PENDING]:{"uuid":"s1","category":"onboarding"}', null],
    ['[PENDING]:{"run_id":"r1"}', null],
    ['[PENDING]:junk', null],
    ['{"uuid":"s1"}', null],
  ])('%s books %j', (payload, booked) => {
    expect(bookableRun(event(payload))).toEqual(booked);
  });

  it.each([
    ['[DONE]:{"uuid":"s1","run_id":"r1"}', 's1'],
    ['[DONE]:{"uuid":0}', null],
    ['[DONE]:{}', null],
    ['[DONE]:', null],
    ['[PENDING]:{"uuid":"s1"}', null],
  ])('%s ends the session %j', (payload, session) => {
    expect(doneSessionOf(event(payload))).toBe(session);
  });

  it.each([
    ['[PENDING]:{"run_id":5}', '5'],
    ['[PENDING]:{"run_id":null}', null],
    ['[DONE]:{"run_id":"r"}', null],
  ])('%s has the run id %j', (payload, runId) => {
    expect(pendingRunIdOf(event(payload))).toBe(runId);
  });

  it.each([
    ['[PENDING]:{}', true],
    ['[DONE]', true],
    [' [DONE]:', false],
    ['{"a":1}', false],
    [undefined, false],
  ])('%j is a run or end record as text: %s', (text, expected) => {
    expect(isRunRecordText(text)).toBe(expected);
  });
});

describe('end marks in any letter case', () => {
  it.each<[string, string | null]>([
    ['[DONE]:{"uuid":"s1"}', '{"uuid":"s1"}'],
    ['[done]: {}', ' {}'],
    ['  [Done]:', ''],
    ['[PENDING]:{}', null],
    ['a question [done]:', null],
    ['[done] without colon', null],
  ])('%s', (text, rest) => {
    expect(doneRecordText(text)).toBe(rest);
  });
});
