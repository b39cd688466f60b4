import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { PERSIST, REHYDRATE, persistStore } from 'redux-persist';

import { isDevToolsEnabled } from '@tessarka/common/env';
import { reducers } from './reducers';

export const rootReducer = combineReducers(reducers);

export function createAppStore() {
  const store = configureStore({
    reducer: rootReducer,
    middleware: (getDefaultMiddleware) =>
      getDefaultMiddleware({ serializableCheck: { ignoredActions: [PERSIST, REHYDRATE] } }),
    devTools: isDevToolsEnabled(),
  });
  const persistor = persistStore(store);
  return { store, persistor };
}

export type AppStore = ReturnType<typeof createAppStore>['store'];
export type RootState = ReturnType<typeof rootReducer>;
export type AppDispatch = AppStore['dispatch'];
