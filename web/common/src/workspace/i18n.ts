// The workspace's i18next instance: its language choice and texts, which the pages add theirs to,
// and the promise that settles once the current language's texts are in place.
export { default, languageReady } from '../../../workspace/src/i18n';
