// What the page chrome shows of the screens: the sidebar's session lists, the pieces of the
// sidebar's lower area (each loaded when a route shows it) and the desktop update flow. The shell
// reaches the features only through this module and narrowSearchTools.
export { runDesktopUpdateFlow } from '../features/update';

// The history lists of the library chat, library review and inspiration pages load with the first
// of those pages shown; the first screen's search history is part of the start-up.
export const loadLibraryChatSession = () => import('../features/libraryChat/views/LibraryChatSession');
export const loadLibrarySurveySession = () => import('../features/survey/views/LibrarySurveySession');
export const loadInspirationSession = () => import('../features/inspiration/views/InspirationSession');

export const loadRootFolders = () => import('../features/library/views/RootFolders');
export const loadFeedSession = () => import('../features/feeds/views/FeedSession');
export const loadProjectSession = () => import('../features/projects/views/ProjectSession');
