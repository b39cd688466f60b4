// Number and size formatting.

const SIZE_UNITS = ['Bytes', 'KB', 'MB', 'GB', 'TB'];

export function formatFileSize(bytes: number, options: { avoidNegative?: boolean } = {}): string {
  if (bytes === 0 || (options.avoidNegative && bytes < 0)) return '0 Bytes';
  const i = Math.max(0, Math.min(SIZE_UNITS.length - 1, Math.floor(Math.log(Math.abs(bytes)) / Math.log(1024))));
  const value = Math.round((bytes / 1024 ** i) * 100) / 100;
  return `${value} ${SIZE_UNITS[i]}`;
}

export function formatBigNumber(value: number, options: { digit?: number; aviodNegative?: boolean } = {}): string {
  const { digit = 1, aviodNegative } = options;
  if (aviodNegative && value < 0) return '0';
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(digit)}M`;
  if (value >= 1_000) return `${(value / 1_000).toFixed(digit)}K`;
  return String(value);
}
