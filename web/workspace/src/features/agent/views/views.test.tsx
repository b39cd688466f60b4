import '../../../i18n';

import { configureStore } from '@reduxjs/toolkit';
import { fireEvent, render, screen } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';

import { rootReducer } from '../../../app/store/createAppStore';
import { createPersistenceMiddleware } from '../../../app/store/persistence';
import type { EventNode, SearchRound, SearchStreamEvent } from '../../../entities/chat';
import { Agent } from './Agent';
import { ChatStepBarType } from '../../taskAnalysis';
import { LLM, NoLibraryTip } from './LLM';

const SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

const rec = (event: string, name: string, runId: string, data: Record<string, unknown> = {}, metadata = {}): SearchStreamEvent => ({
  event,
  name,
  run_id: runId,
  data,
  metadata,
});

const leaf = (runId: string, parts: Partial<EventNode>): EventNode => ({ runId, depth: 1, children: [], ...parts });

function mount(ui: JSX.Element, rounds: SearchRound[], path = `/app/search/${SESSION}`) {
  const initial = rootReducer(undefined, { type: 'test/init' });
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: {
      ...initial,
      route: { location: { pathname: path } },
      session: { ...initial.session, search_session_id: SESSION },
      chat: {
        ...initial.chat,
        chatSessions: { [SESSION]: { sessionId: SESSION, rounds, currentRoundId: rounds[rounds.length - 1]?.id } },
      },
    } as never,
    middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(createPersistenceMiddleware()),
  });
  return render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[path]}>{ui}</MemoryRouter>
    </Provider>,
  );
}

const roundOf = (id: string, children: EventNode[], rootExtra: Partial<EventNode> = {}): SearchRound => ({
  id,
  createdAt: '',
  isActive: true,
  rootNode: { runId: 'root', depth: 0, children, start: rec('onAgentStart', 'mx_agent', 'root'), ...rootExtra },
});

describe('step bar', () => {
  const planner = leaf('p', { start: rec('onAgentStart', 'planner_agent', 'p'), end: rec('onAgentEnd', 'planner_agent', 'p') });
  const executor = (ended: boolean) =>
    leaf('e', {
      start: rec('onAgentStart', 'executor_agent', 'e'),
      children: [
        leaf('e1', {
          start: rec('onToolStart', 'search', 'e1', { action: 'graph molecules' }),
          end: ended ? rec('onToolEnd', 'search', 'e1') : undefined,
          children: ended ? [leaf('v1', { start: rec('onToolStart', 'verification', 'v1', { action: 'Paper v1' }), end: rec('onToolEnd', 'verification', 'v1') })] : [],
        }),
      ],
    });

  it.each([
    [
      'a running round: the running step, marked running',
      roundOf('r_stream', [planner, executor(false)]),
      'Analysing Questions: graph molecules',
      'Running',
      ['Understanding Questions|done', 'Analysing Questions: graph molecules|running', 'Searching & Validating|pending'],
    ],
    [
      'a finished round: that the search completed, marked done',
      roundOf('r_stream', [planner, executor(true)], { end: rec('onAgentEnd', 'mx_agent', 'root') }),
      'Search Completed',
      'Done',
      ['Understanding Questions|done', 'Analysing Questions: graph molecules|done', 'Searching & Validating: Paper v1|done'],
    ],
    [
      'a round whose stream stopped before its end: that the search was interrupted, marked stopped',
      { ...roundOf('r_stream', [planner, executor(false)]), settled: true, interrupted: true },
      'Search interrupted',
      'Stopped',
      ['Understanding Questions|done', 'Analysing Questions: graph molecules|stopped', 'Searching & Validating|pending'],
    ],
  ])('%s; its named toggle lists every entry', (_name, round, text, status, items) => {
    mount(<ChatStepBarType />, [round]);
    expect(screen.getByTestId('step-bar-text').textContent).toBe(text);
    expect(document.querySelector('.tsr-step-bar-status')?.getAttribute('aria-label')).toBe(status);
    const toggle = screen.getByRole('button', { name: 'Show steps' });
    expect(toggle.textContent).toBe('Show steps');
    fireEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'Hide steps' }).getAttribute('aria-expanded')).toBe('true');
    const listed = [...document.querySelectorAll('.tsr-step-bar-list li')].map((li) => `${li.textContent}|${li.getAttribute('data-status')}`);
    expect(listed).toEqual(items);
    expect(screen.getByRole('button', { name: 'Advanced Search' })).toBeTruthy();
  });
});

describe('answer rounds', () => {
  it.each([
    [
      'an answer with a forced stop',
      roundOf('a_history', [
        leaf('l', { end: rec('onAgentEnd', 'llm_agent', 'l', { content: 'Partial **answer**' }) }),
        leaf('x', { error: rec('onAgentError', 'search', 'x') }),
      ], { start: rec('onAgentStart', 'planner_agent', 'root', {}, { original_message: 'Which GNNs?' }) }),
      ['Which GNNs?', 'Partial answer', 'forced to stop'],
    ],
    [
      'an ended stream round without an answer',
      roundOf('b_stream', [], { end: rec('onAgentEnd', 'mx_agent', 'root') }),
      ['no information directly related'],
    ],
  ])('%s', (_name, round, texts) => {
    const view = mount(<LLM type="/app/search" />, [round], '/app/search');
    // The search rounds show only where the path equals the type.
    for (const text of texts) expect(view.container.textContent).toContain(text);
    expect(view.container.querySelector(`#${round.id}`)).not.toBeNull();
  });

  it('closes the library tip for good', () => {
    const first = mount(<NoLibraryTip />, []);
    expect(first.container.textContent).toContain('My Library');
    expect(first.container.querySelector('a')?.getAttribute('rel')).toBe('noopener noreferrer');
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(first.container.textContent).toBe('');
    first.unmount();
    expect(mount(<NoLibraryTip />, []).container.textContent).toBe('');
  });
});

describe('single steps', () => {
  it('groups library chunks and collapses them to three', () => {
    const kb = ['A', 'B', 'A', 'C', 'D'].map((title, i) => ({ score: [0.42, 0.3, 0.87, 0.2, 0.1][i], document_detail: { title } }));
    const node = leaf('s', { end: rec('onToolEnd', 'search', 's', { content: JSON.stringify({ search_kb: kb }) }) });
    mount(<Agent agent={node} />, []);
    expect([...document.querySelectorAll('.tsr-step-row')].map((row) => row.textContent)).toEqual(['A87.0%', 'B30.0%', 'C20.0%']);
    fireEvent.click(screen.getByRole('button', { name: 'Expand' }));
    expect(document.querySelectorAll('.tsr-step-row')).toHaveLength(4);
  });

  it.each([
    ['a planner thought', leaf('p', { end: rec('onAgentEnd', 'planner_agent', 'p', { content: '{"thought": "Plan *this*"}' }) }), 'Plan this'],
    ['a planner without JSON', leaf('p', { end: rec('onAgentEnd', 'planner_agent', 'p', { content: 'plain plan' }) }), 'plain plan'],
    ['a web step with a fenced block', leaf('w', { end: rec('onToolEnd', 'web_search', 'w', { content: '```json\n{"a":1}\n```' }) }), '{"a":1}'],
    ['an unknown step', leaf('u', { end: rec('onAgentEnd', 'mystery', 'u', { content: 'x' }) }), ''],
    ['a step without end', leaf('n', { start: rec('onAgentStart', 'llm_agent', 'n') }), ''],
  ])('renders %s', (_name, node, text) => {
    const view = mount(<Agent agent={node} />, []);
    expect(view.container.textContent?.trim()).toBe(text);
  });
});
