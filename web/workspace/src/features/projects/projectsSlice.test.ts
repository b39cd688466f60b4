import { configureStore } from '@reduxjs/toolkit';

import { useServiceFixtures } from '../../test/service';
import { pickFixture } from '../../test/pickFixture';
import { createProject, fetchProjects, projectsReducer } from './projectsSlice';

const service = useServiceFixtures();
const makeStore = () => configureStore({ reducer: { projects: projectsReducer } });

test('fetching projects asks for every project root and stores the items', async () => {
  const store = makeStore();
  const pending = store.dispatch(fetchProjects());
  expect(store.getState().projects.status).toBe('loading');
  await pending;
  expect(store.getState().projects.status).toBe('succeeded');
  expect(store.getState().projects.projects.map((p) => p.id)).toEqual(['p1', 'p2']);
  expect(Object.fromEntries(service.lastRequest().url.searchParams)).toEqual({ page: '1', page_size: '10000', project: 'true' });
});

test('a refused list marks the slice failed with the message', async () => {
  pickFixture(service, 'project-roots-refused');
  const store = makeStore();
  await store.dispatch(fetchProjects());
  expect(store.getState().projects.status).toBe('failed');
  expect(store.getState().projects.error).toContain('collections unavailable');
});

test('creating trims both fields', async () => {
  const store = makeStore();
  const project = await store.dispatch(createProject({ name: '  New one ', description: ' About it  ' })).unwrap();
  expect(project.id).toBe('p3');
  expect(JSON.parse(service.lastRequest().body)).toEqual({ name: 'New one', description: 'About it' });
});
