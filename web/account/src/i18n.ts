// The account pages share the workspace's language instance (stored language, else "en") and add
// their own "user" namespace.
import i18n from '@tessarka/common/i18n';

import { user } from './locales/user';

try {
  i18n.addResourceBundle('en', 'user', user.en, true, true);
  i18n.addResourceBundle('zh', 'user', user.zh, true, true);
} catch (error) {
  console.error(error);
}

export default i18n;
