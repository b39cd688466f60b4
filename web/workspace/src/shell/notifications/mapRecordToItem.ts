// The service's notification records as list items.
import dayjs from '../../dates';

export type NotificationType = 'new_feature' | 'upgrade' | 'activity' | 'system';

export const ICON_TYPE_MAP: Record<string, NotificationType> = {
  new_feature: 'new_feature',
  upgrade: 'upgrade',
  activity: 'activity',
  system: 'system',
  system_notify: 'system',
};

export const PAGE_SIZE = 20;

interface Translation {
  title?: string;
  body?: string;
}

export interface NotificationRecord {
  id: number;
  type?: string;
  scope?: string;
  is_read?: boolean;
  created_at?: string;
  metadata?: {
    notify_type?: { type?: string };
    content?: { content?: { translations?: Record<string, Translation> } };
  };
}

export interface NotificationItem {
  id: string;
  type: NotificationType;
  title: string;
  description: string;
  time?: string;
  read: boolean;
  scope?: string;
}

export const notificationLanguage = (interfaceLanguage: string): 'zh' | 'en' => (interfaceLanguage.startsWith('zh') ? 'zh' : 'en');

function chooseTranslation(translations: Record<string, Translation> | undefined, language: string): Translation | undefined {
  if (!translations) return undefined;
  return translations[language] ?? translations.en ?? Object.values(translations)[0];
}

export function mapRecordToItem(record: NotificationRecord, language: string): NotificationItem {
  const rawType = record.metadata?.notify_type?.type ?? record.type ?? 'system';
  const translation = chooseTranslation(record.metadata?.content?.content?.translations, language);
  return {
    id: String(record.id),
    type: ICON_TYPE_MAP[rawType] ?? 'system',
    title: translation?.title ?? '',
    description: translation?.body ?? '',
    time: record.created_at ? dayjs(record.created_at).toDate().toLocaleString(language === 'zh' ? 'zh-CN' : 'en-US') : undefined,
    read: !!record.is_read,
    scope: record.scope,
  };
}
