// Number, size and relative-time formatting.

const SIZE_UNITS = ['Bytes', 'KB', 'MB', 'GB', 'TB'];

export function formatFileSize(bytes: number, options: { avoidNegative?: boolean } = {}): string {
  if (bytes === 0 || (options.avoidNegative && bytes < 0)) return '0 Bytes';
  const i = Math.max(0, Math.min(SIZE_UNITS.length - 1, Math.floor(Math.log(Math.abs(bytes)) / Math.log(1024))));
  const value = Math.round((bytes / 1024 ** i) * 100) / 100;
  return `${value} ${SIZE_UNITS[i]}`;
}

export const formatStorageSize = (bytes: number): string => formatFileSize(bytes);

export function formatBigNumber(value: number, options: { digit?: number; aviodNegative?: boolean } = {}): string {
  const { digit = 1, aviodNegative } = options;
  if (aviodNegative && value < 0) return '0';
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(digit)}M`;
  if (value >= 1_000) return `${(value / 1_000).toFixed(digit)}K`;
  return String(value);
}

export function getRelativeTime(date: Date | string | number, now = Date.now()): string {
  const elapsed = now - new Date(date).getTime();
  const minutes = Math.floor(elapsed / 60_000);
  const hours = Math.floor(elapsed / 3_600_000);
  const days = Math.floor(elapsed / 86_400_000);
  if (days >= 1) return `${days}天前`;
  if (hours >= 1) return `${hours}小时前`;
  if (minutes >= 1) return `${minutes}分钟前`;
  return '刚刚';
}
