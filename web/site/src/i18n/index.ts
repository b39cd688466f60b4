// The workspace's i18next instance with the site's group added; each language frame renders with
// its own copy of the instance, so pages of both languages can be rendered side by side.
import i18n from '@tessarka/common/i18n';
import { translation as workspaceZh } from '@tessarka/common/i18n/zh';

import { en, zh } from './texts';

// The site renders the pages of both languages from the start, so the workspace's Chinese texts
// (which the workspace page loads only when Chinese is current) are part of the site's code.
i18n.addResourceBundle('zh', 'translation', workspaceZh, true, false);
i18n.addResourceBundle('en', 'translation', { site: en }, true, false);
i18n.addResourceBundle('zh', 'translation', { site: zh }, true, false);

const instances = new Map<string, typeof i18n>();

/** An instance fixed to one language, sharing the texts of the global one. */
export function i18nFor(lang: string): typeof i18n {
  let instance = instances.get(lang);
  if (!instance) {
    instance = i18n.cloneInstance({ lng: lang, initAsync: false });
    instances.set(lang, instance);
  }
  return instance;
}

export { en as siteTextsEn, zh as siteTextsZh };
export default i18n;
