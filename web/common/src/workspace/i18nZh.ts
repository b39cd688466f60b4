// The workspace's Chinese texts, for pages that render Chinese without the workspace's loader.
export { translation } from '../../../workspace/src/i18n/locales/zh';
