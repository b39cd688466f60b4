// The moderation check of a question before it is sent.
import { useCallback } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { isTextRefusedByModeration } from '../../common';

/** Answers true when refused, false when passed, and undefined for an empty text. */
export function useSensitiveAudit() {
  const dispatch = useAppDispatch();
  const onAuditText = useCallback(
    async (text: string): Promise<boolean | undefined> => {
      if (!String(text ?? '').trim()) return undefined;
      return isTextRefusedByModeration(dispatch as never, text);
    },
    [dispatch],
  );
  return { onAuditText };
}
