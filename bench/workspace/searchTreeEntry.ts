// What the search-tree benchmark drives: the application's reducers in a store with the default
// middleware (its checks are off in a production build), and the live path of a search stream's
// lines: each "data: " line parsed into its stream event, then applied to the event tree by the
// search feature's event handler. The persisted session entry is not started, as the benchmark
// has no browser storage.
import { configureStore } from '../../web/node_modules/@reduxjs/toolkit';

import { rootReducer } from '../../web/workspace/src/app/store/createAppStore';

export const createAppStore = () => ({ store: configureStore({ reducer: rootReducer }) });
export { chatActions } from '../../web/workspace/src/entities/chat';
export { parseStreamLine } from '../../web/workspace/src/api/streamEvents';
export { handleSearchEvent } from '../../web/workspace/src/features/search/streamLines';
