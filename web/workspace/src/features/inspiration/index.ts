// What other screens use of the inspiration feature: the only module they import from it.
export { InspirationSession } from './views/InspirationSession';
export { FileBrowser } from './views/workspace/FileBrowser';
