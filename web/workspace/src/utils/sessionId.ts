// Session ids in addresses may be in a short base-62 form.

export const UUID_V1_V5_REGEX = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

export const isUUID = (text: unknown): boolean => typeof text === 'string' && UUID_V1_V5_REGEX.test(text);

export const BASE62_CHARS = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ';

export function uuidToBase62(uuid: string): string {
  let value = BigInt(`0x${uuid.replace(/-/g, '') || '0'}`);
  let out = '';
  while (value > 0n) {
    out = BASE62_CHARS[Number(value % 62n)] + out;
    value /= 62n;
  }
  return out;
}

export function base62ToUuid(text: string): string {
  let value = 0n;
  for (const ch of text) {
    const digit = BASE62_CHARS.indexOf(ch);
    if (digit < 0) throw new Error(`invalid base-62 digit: ${ch}`);
    value = value * 62n + BigInt(digit);
  }
  const hex = value.toString(16).padStart(32, '0');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
