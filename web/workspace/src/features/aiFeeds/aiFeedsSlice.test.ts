import { configureStore } from '@reduxjs/toolkit';

import { useServiceFixtures } from '../../test/service';
import { pickFixture } from '../../test/pickFixture';
import { aiFeedsReducer, aiFeedsThunks, buildSourceList } from './aiFeedsSlice';

const service = useServiceFixtures();
const makeStore = () => configureStore({ reducer: { aiFeeds: aiFeedsReducer } });

test('sources: one colour per item, brand colours by case-insensitive name, entries by subject', () => {
  let draws = 0;
  const { entries, bySubject } = buildSourceList(
    [
      { name: 'ARXIV', children: [{ id: 'a1', subjects: ['cs'] }, { id: 'a2', subjects: ['bio'] }] },
      { name: 'Lab', children: [{ id: 'l1', subjects: ['cs', 'bio'] }] },
    ],
    () => (draws++ === 0 ? 0 : 0.999),
  );
  expect(draws).toBe(2);
  expect(entries.map((entry) => [entry.id, entry.name, entry.color])).toEqual([
    ['a1', 'ARXIV', 'linear-gradient(135deg, #007AFF, #5856D6)'],
    ['a2', 'ARXIV', 'linear-gradient(135deg, #007AFF, #5856D6)'],
    ['l1', 'Lab', 'linear-gradient(135deg, #007AFF, #34C759)'],
  ]);
  expect(entries[0].config).toEqual({ bgColor: '#B31A1B', textColor: '#ffffff' });
  expect(entries[2].config).toEqual({});
  expect(Object.fromEntries(Object.entries(bySubject).map(([k, v]) => [k, v.map((e) => e.id)]))).toEqual({
    cs: ['a1', 'l1'],
    bio: ['a2', 'l1'],
  });
});

test('the three calls fill the slice; a failed source list empties it', async () => {
  const store = makeStore();
  await store.dispatch(aiFeedsThunks.fetchSourceList());
  await store.dispatch(aiFeedsThunks.fetchUserConfig());
  await store.dispatch(aiFeedsThunks.fetchPresetTags());
  let state = store.getState().aiFeeds;
  expect(state.allSubjects).toEqual(['cs', 'bio']);
  expect(state.originalSourceList).toHaveLength(3);
  expect(state.userConfig).toEqual({ subjects: ['cs'], sort: 'latest' });
  expect([state.isUserConfigLoaded, state.isPresetTagsLoaded]).toEqual([true, true]);
  expect(state.presetTags).toEqual(['LLM', 'RAG']);

  pickFixture(service, 'aifeed-sources-refused');
  await store.dispatch(aiFeedsThunks.fetchSourceList());
  state = store.getState().aiFeeds;
  expect([state.sourceList, state.allSubjects]).toEqual([{}, []]);
});
