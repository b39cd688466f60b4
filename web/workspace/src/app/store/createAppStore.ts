import { combineReducers, configureStore } from '@reduxjs/toolkit';

import { isDevToolsEnabled } from '@tessarka/common/env';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from './persistence';
import { reducers } from './reducers';

export const rootReducer = combineReducers(reducers);

export function createAppStore() {
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: loadPersistedState(),
    middleware: (getDefaultMiddleware) => getDefaultMiddleware().concat(createPersistenceMiddleware()),
    devTools: isDevToolsEnabled(),
  });
  connectPersistence(store.dispatch);
  return { store };
}

export type AppStore = ReturnType<typeof createAppStore>['store'];
export type RootState = ReturnType<typeof rootReducer>;
