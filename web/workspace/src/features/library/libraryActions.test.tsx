import { act, configure, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { pageFrame } from '../../test/pageFrame';
import { useServiceFixtures } from '../../test/service';
import { createSignedInStore } from '../../test/localStore';
import { addToLibrary, readMoveLibsRequest } from './addToLibrary';
import { getIndexCount } from './librarySlice';
import { LIBRARY_TO_SURVEY_KEY, useLibraryToSurvey } from './hooks/useLibraryToSurvey';
import { MyLibrary } from './views/MyLibrary';
import { MoveLibsHost } from './views/MoveLibsHost';
import { antdLocaleOf, loadKitChinese } from '../../i18n/kitLocale';

const service = useServiceFixtures();
// Dialogs and streams take longer than the default second to settle on a busy machine.
configure({ asyncUtilTimeout: 10_000 });

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  void i18n.changeLanguage('en');
});

const wrap = (store = createSignedInStore()) => pageFrame(store, '/app/library');

const bodyOf = (path: string) => JSON.parse(service.requests.find((r) => r.url.pathname.endsWith(path))!.body);

describe('the add-to-library request', () => {
  it.each([
    [{ type: 'url', title: 'A' }, { isBatch: false, count: 1 }],
    [{ isBatch: true, params: [{ title: 'A' }, 7, { title: 'B' }] }, { isBatch: true, count: 2 }],
    [{ isBatch: true, params: [] }, null],
    [{ isBatch: true }, null],
    [null, null],
    ['paper', null],
  ])('%j reads as %j', (payload, want) => {
    const request = readMoveLibsRequest(payload);
    expect(request && { isBatch: request.isBatch, count: request.isBatch ? request.params.length : 1 }).toEqual(want);
  });

  it('imports a paper with a PDF address by it and any other by its record', async () => {
    const store = createSignedInStore();
    const request = readMoveLibsRequest({
      isBatch: true,
      params: [
        { type: 'url', title: 'With PDF', metadata: { pdf_url: 'https://papers.example/a.pdf', id: 'p1' } },
        { type: 'text', title: 'Without', content: 'abstract', metadata: { id: 'p2' } },
      ],
    })!;
    const outcome = await addToLibrary(store.dispatch, request, 'col-3');
    expect(outcome.added.map((paper) => paper.title)).toEqual(['With PDF', 'Without']);
    expect(bodyOf('/import/pdf-url')).toEqual({ pdf_url: 'https://papers.example/a.pdf', collection_id: 'col-3', metadata: { pdf_url: 'https://papers.example/a.pdf', id: 'p1' } });
    expect(bodyOf('/import/metadata')).toEqual({ collection_id: 'col-3', metadata: { id: 'p2' }, title: 'Without', content: 'abstract' });
  });

  it('tells the failed imports apart from the ones that went in', async () => {
    service.answerWithFixture('metadata-import-failed');
    const store = createSignedInStore();
    const request = readMoveLibsRequest({ isBatch: true, params: [{ title: 'A', metadata: {} }, { title: 'B', metadata: { pdf_url: 'https://x.example/b.pdf' } }] })!;
    const outcome = await addToLibrary(store.dispatch, request, 'col-1');
    expect(outcome.added.map((paper) => paper.title)).toEqual(['B']);
    expect(outcome.failures).toEqual([
      {
        code: 'importFailed',
        message: '{"code":500,"message":"import failed"}',
        serviceMessage: 'import failed',
        status: 500,
        serviceCode: 500,
        notice: expect.any(Number),
      },
    ]);
  });

  it('the root dialog opens on the event, asks for a collection, imports and reports success', async () => {
    const Wrapper = wrap();
    render(<MoveLibsHost />, { wrapper: Wrapper });
    const succeeded = vi.fn();
    const onSuccess = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.moveLibsSuccess, succeeded);
    const paper = { type: 'text', title: 'Paper', content: 'c', metadata: { id: 'p9' }, source: 'search', onSuccess };
    act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, paper));
    const ok = await screen.findByRole('button', { name: 'Confirm' });
    fireEvent.click(ok);
    expect(await screen.findByText('Please select the library to add', { selector: '.ant-message span' })).toBeTruthy();

    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/collections/all'))).toBe(true));
    fireEvent.mouseDown(screen.getByRole('combobox'));
    fireEvent.click(await screen.findByTitle('Graphs'));
    fireEvent.click(ok);
    await waitFor(() => expect(succeeded).toHaveBeenCalledWith(paper));
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(bodyOf('/import/metadata').collection_id).toBe('col-3');
    expect(await screen.findByText('Add successfully')).toBeTruthy();
    subscription.unsubscribe();
  });
});

describe('a batch added to the library', () => {
  const withPdf = (title: string) => ({ type: 'url', title, metadata: { pdf_url: `https://papers.example/${title}.pdf` } });
  const withoutPdf = (title: string) => ({ type: 'text', title, content: 'abstract', metadata: {} });

  // Papers without a PDF address are imported by their record, which the service refuses here.
  it.each([
    ['every paper added', [withPdf('a'), withPdf('b')], 'Successfully added 2 papers', 'success'],
    ['one paper refused', [withoutPdf('a'), withPdf('b')], 'Successfully added 1 papers, 1 failed', 'warning'],
    ['every paper refused', [withoutPdf('a'), withoutPdf('b')], 'Add failed', 'error'],
  ])('%s: the notice says so', async (_name, params, text, kind) => {
    service.answerWithFixture('metadata-import-failed');
    render(<MoveLibsHost />, { wrapper: wrap() });
    act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, { isBatch: true, params }));
    const ok = await screen.findByRole('button', { name: 'Confirm' });
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/collections/all'))).toBe(true));
    fireEvent.mouseDown(screen.getByRole('combobox'));
    fireEvent.click(await screen.findByTitle('Graphs'));
    fireEvent.click(ok);
    const notice = await screen.findByText(text, { selector: '.ant-message span' });
    expect(notice.closest('.ant-message-custom-content')?.classList.contains(`ant-message-${kind}`)).toBe(true);
  });
});

describe('the review of chosen items', () => {
  it('keeps the ids for the review page and opens the new review in a tab', async () => {
    service.answerWithFixture('project-survey-session');
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { result } = renderHook(() => useLibraryToSurvey(), { wrapper: wrap() });
    let uuid: string | null = null;
    await act(async () => {
      uuid = await result.current.toSurvey(['srv-1', 'loc-2']);
    });
    expect(uuid).toBe('ss-new');
    expect(JSON.parse(localStorage.getItem(LIBRARY_TO_SURVEY_KEY)!)).toEqual(['srv-1', 'loc-2']);
    expect(bodyOf('/kb/chat/session/new')).toEqual({ category: 'survey' });
    expect(open).toHaveBeenCalledWith('/app/library/survey/ss-new', '_blank');
  });

  it('opens nothing without chosen items', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { result } = renderHook(() => useLibraryToSurvey(), { wrapper: wrap() });
    await act(async () => {
      expect(await result.current.toSurvey([])).toBeNull();
    });
    expect(open).not.toHaveBeenCalled();
    expect(service.requests).toHaveLength(0);
  });
});

describe('the indexed-paper count', () => {
  it.each([
    [null, { indexed_count: 7 }, undefined],
    [
      'indexed-count-failed',
      undefined,
      {
        code: 'indexCountFailed',
        message: '{"code":500,"message":"count failed"}',
        serviceMessage: 'count failed',
        status: 500,
        serviceCode: 500,
        notice: expect.any(Number),
      },
    ],
  ])('with fixture %s', async (fixture, payload, error) => {
    if (fixture) service.answerWithFixture(fixture);
    const action = await createSignedInStore().dispatch(getIndexCount());
    expect(action.payload).toEqual(payload ?? error);
    expect(action.meta.requestStatus).toBe(error ? 'rejected' : 'fulfilled');
  });
});

describe('the library for a visitor and in Chinese', () => {
  it('a visitor is asked to sign in and nothing is loaded', async () => {
    render(<MyLibrary />, { wrapper: wrap(createSignedInStore(null)) });
    expect(screen.getByText('Sign in to Create Your Own Library.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeTruthy();
    expect(service.requests).toHaveLength(0);
  });

  // The kit's Chinese texts load with the page's Chinese texts.
  it.each([
    ['zh', 'zh-cn'],
    ['zh-CN', 'zh-cn'],
    ['en', 'en'],
    [undefined, 'en'],
  ])('language %s uses the component texts %s', async (language, locale) => {
    await loadKitChinese();
    expect(antdLocaleOf(language).locale).toBe(locale);
  });
});
