// The component kit's own texts (table paging, empty states, dialog buttons, date pickers) in the
// page's language. The English ones are part of the page's own code; the Chinese ones load with the
// Chinese texts (see resources.ts), so they are in place before the page shows Chinese.
import type { Locale } from 'antd/es/locale';
import enUS from 'antd/locale/en_US';

let zhCN: Locale | null = null;

export function loadKitChinese(): Promise<void> {
  return import('antd/locale/zh_CN').then((module) => {
    zhCN = module.default;
  });
}

export const antdLocaleOf = (language: string | undefined): Locale =>
  (language?.toLowerCase().startsWith('zh') ? zhCN : null) ?? enUS;
