// The desktop update flow.
import type { TFunction } from 'i18next';

export type UpdateFlowMode = 'auto' | 'manual';

export async function runDesktopUpdateFlow(_options: { t: TFunction; mode: UpdateFlowMode; message: unknown }): Promise<void> {}

export function DesktopUpdaterBridge() {
  return null;
}
