// What other screens use of the quickSearch feature: the only module they import from it.
export { QuickMain } from './views/QuickMain';
