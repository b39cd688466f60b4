// The component kit's own texts (table paging, empty states, dialog buttons, date pickers) in the
// page's language for the library screens and dialogs.
import { ConfigProvider } from 'antd';
import enUS from 'antd/locale/en_US';
import zhCN from 'antd/locale/zh_CN';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

export const antdLocaleOf = (language: string | undefined) => (language?.toLowerCase().startsWith('zh') ? zhCN : enUS);

export function LibraryLocale({ children }: { children: ReactNode }) {
  const { i18n } = useTranslation();
  return <ConfigProvider locale={antdLocaleOf(i18n.language)}>{children}</ConfigProvider>;
}
