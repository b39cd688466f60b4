// Placeholder until the upload queue lands: renders its children.
import type { ReactNode } from 'react';

export function UploadProvider({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
