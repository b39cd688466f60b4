// Session titles, text truncation and sensitive-error markers.
import i18n from '../i18n';

export function processSessionTitle(title: unknown, category?: string): string {
  const blank = typeof title !== 'string' || title.trim() === '' || title === 'unnamedConversation';
  if (blank) {
    if (category === 'chat') return i18n.t('chat.unnamedSession');
    if (category === 'search') return i18n.t('search.unnamedSearch');
    return '';
  }
  return title as string;
}

export function truncateText(text: unknown, maximum = 100): string {
  if (typeof text !== 'string') return '';
  return text.length > maximum ? `${text.slice(0, maximum)}...` : text;
}

export const SENSITIVE_ERROR_MARKERS = ['completionerror: moderationblocked', 'moderationblocked'];

export function isSensitive(text: unknown): boolean {
  if (typeof text !== 'string') return false;
  const normalized = text.trim().toLowerCase();
  return normalized !== '' && SENSITIVE_ERROR_MARKERS.some((marker) => normalized.includes(marker));
}
