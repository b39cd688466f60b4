import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { PERSIST, REHYDRATE, persistStore } from 'redux-persist';

import { isDevToolsEnabled } from '../config/env';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from './persistence';
import { reducers } from './reducers';

export const rootReducer = combineReducers(reducers);

export function createAppStore() {
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: loadPersistedState(),
    middleware: (getDefaultMiddleware) =>
      getDefaultMiddleware({ serializableCheck: { ignoredActions: [PERSIST, REHYDRATE] } }).concat(createPersistenceMiddleware()),
    devTools: isDevToolsEnabled(),
  });
  connectPersistence(store.dispatch);
  const persistor = persistStore(store);
  return { store, persistor };
}

export type AppStore = ReturnType<typeof createAppStore>['store'];
export type RootState = ReturnType<typeof rootReducer>;
export type AppDispatch = AppStore['dispatch'];
