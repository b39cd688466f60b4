// The component kit's own texts (table paging, empty states, dialog buttons, date pickers) in the
// page's language for the library screens and dialogs.
import { ConfigProvider } from 'antd';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { antdLocaleOf } from '../../../i18n/kitLocale';

export function LibraryLocale({ children }: { children: ReactNode }) {
  const { i18n } = useTranslation();
  return <ConfigProvider locale={antdLocaleOf(i18n.language)}>{children}</ConfigProvider>;
}
