import { configureStore } from '@reduxjs/toolkit';

import { useServiceFixtures } from '../../test/service';
import { pickFixture } from '../../test/pickFixture';
import { feedsReducer, feedsActions, fetchCategoryTree, fetchFeedUserRss, fetchInterests, fetchSubscriptions, setInterestsAndUpdateCount } from './feedsSlice';
import { groupSourceMapByChannel, splitSourceName } from './feedsSelectors';

const service = useServiceFixtures();
const makeStore = () => configureStore({ reducer: { feeds: feedsReducer } });

describe('source names', () => {
  test.each([
    ['Nature', ['Nature']],
    ['Physics | Optics', ['Physics', 'Optics']],
    ['Computer Science | Artificial Intelligence | cs.AI', ['Computer Science', 'cs.AI']],
    ['a|b|c|d', ['a', 'b', 'c', 'd']],
  ])('%s splits into %j', (name, parts) => {
    expect(splitSourceName(name)).toEqual(parts);
  });

  test('grouping by channel puts multi-part names under their first part, each id once', () => {
    const grouped = groupSourceMapByChannel([
      { id: 1, name: 'CS | AI | cs.AI', channel: 'arxiv' },
      { id: 2, name: 'CS | Language | cs.CL', channel: 'arxiv' },
      { id: 3, name: 'Physics | Optics', channel: 'arxiv' },
      { id: 4, name: 'Nature', channel: 'journals' },
    ]);
    expect(grouped).toEqual({
      arxiv: [
        {
          name: 'CS',
          ids: [1, 2],
          originalNames: ['CS | AI | cs.AI', 'CS | Language | cs.CL'],
          children: [
            { id: 1, name: 'cs.AI', originalName: 'CS | AI | cs.AI' },
            { id: 2, name: 'cs.CL', originalName: 'CS | Language | cs.CL' },
          ],
        },
        { name: 'Physics', ids: [3], originalNames: ['Physics | Optics'], children: [{ id: 3, name: 'Optics', originalName: 'Physics | Optics' }] },
      ],
      journals: [{ id: 4, name: 'Nature', originalName: 'Nature' }],
    });
  });

  test.each([[null], [undefined], [{}], ['x']])('a map that is not a list (%j) groups to {}', (map) => {
    expect(groupSourceMapByChannel(map)).toEqual({});
  });
});

describe('feeds thunks', () => {
  test('subscriptions give the distinct non-empty source ids; loading follows the call', async () => {
    const store = makeStore();
    const pending = store.dispatch(fetchSubscriptions());
    expect(store.getState().feeds.loading).toBe(true);
    await pending;
    expect(store.getState().feeds.loading).toBe(false);
    expect(store.getState().feeds.selectedSourceIds).toEqual([11, 31]);
  });

  test('the catalogue, the interests and the user map are stored', async () => {
    const store = makeStore();
    await store.dispatch(fetchCategoryTree());
    await store.dispatch(fetchInterests());
    await store.dispatch(fetchFeedUserRss());
    const state = store.getState().feeds;
    expect(state.categoryTree?.children?.map((node) => node.name)).toEqual(['arxiv', 'journals']);
    expect(state.interests).toEqual(['RAG evaluation', 'graph neural networks']);
    expect(state.sourceMap).toHaveLength(4);
  });

  test('a missing interest list is stored as []', async () => {
    pickFixture(service, 'feed-interests-empty');
    const store = makeStore();
    store.dispatch(feedsActions.setInterestsLocal(['old']));
    await store.dispatch(fetchInterests());
    expect(store.getState().feeds.interests).toEqual([]);
  });

  test('saving interests posts them and wraps the answer; a refusal rejects with its message', async () => {
    const store = makeStore();
    const saved = await store.dispatch(setInterestsAndUpdateCount({ interests: ['a'] })).unwrap();
    expect(saved).toEqual({ interestsResult: { count: 2 } });
    expect(JSON.parse(service.lastRequest().body)).toEqual({ interests: ['a'] });

    pickFixture(service, 'feed-interests-refused');
    const refused = await store.dispatch(setInterestsAndUpdateCount({ interests: ['a'] }));
    expect(refused.type).toBe('feeds/setInterestsAndUpdateCount/rejected');
    expect(refused.payload).toMatchObject({ code: 'setInterestsFailed', message: expect.stringContaining('interest service down') });
    expect(store.getState().feeds.loading).toBe(false);
  });

  test('the actions replace ids, merge filters and clear the counters', () => {
    const store = makeStore();
    store.dispatch(feedsActions.toggleSourceIds([1, 2]));
    store.dispatch(feedsActions.addFilters({ source: { id: 1, name: 'x', channel: 'arxiv' } }));
    store.dispatch(feedsActions.addFilters({}));
    store.dispatch(feedsActions.resetVerifyInfo());
    const state = store.getState().feeds;
    expect(state.selectedSourceIds).toEqual([1, 2]);
    expect(state.filters.source?.id).toBe(1);
    expect(state.verifyInfo).toBeNull();
  });
});
