// What the search-tree benchmark drives: the application's reducers in a store with the default
// middleware (its checks are off in a production build), and the streams' line handler. The
// persisted session entry is not started, as the benchmark has no browser storage.
import { configureStore } from '../../web/node_modules/@reduxjs/toolkit';

import { rootReducer } from '../../web/workspace/src/app/store/createAppStore';

export const createAppStore = () => ({ store: configureStore({ reducer: rootReducer }) });
export { chatActions } from '../../web/workspace/src/entities/chat';
export { handleSearchLine } from '../../web/workspace/src/features/search/streamLines';
