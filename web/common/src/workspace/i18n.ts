// The workspace's i18next instance: its language choice and texts, which the pages add theirs to.
export { default } from '../../../workspace/src/i18n';
