// What other screens use of the library feature: the only module they import from it.
export { LibraryLocale } from './views/LibraryLocale';
export { MoveLibsHost } from './views/MoveLibsHost';
export { MyLibrary } from './views/MyLibrary';
