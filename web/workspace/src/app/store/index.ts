// The rendered store. It is created after the language resources (imported first).
import '../../i18n';
import { createAppStore } from './createAppStore';

export const { store } = createAppStore();

export { reducers } from './reducers';
export { thunks } from './thunks';
export { useAppDispatch, useAppSelector } from '../../store/hooks';
export type { AppStore, RootState } from './createAppStore';
