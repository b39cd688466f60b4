// The per-paper rows of a multi-document round, and where the round stands.
import { useMemo } from 'react';

import { extractRoundId } from '../../../entities/chat';
import { useAppSelector } from '../../../store/hooks';
import { documentRowsOf, isMultipleDocumentRound } from '../roundContent';
import { scholarChatSelectors } from '../scholarChatSelectors';
import type { ScholarMessage } from '../scholarMessages';

export function useMultipleDocument(messages: ScholarMessage[]) {
  const currentSessionId = useAppSelector(scholarChatSelectors.getCurrentSessionId);
  const currentRoundId = useAppSelector(scholarChatSelectors.getCurrentRoundId);
  const isMultipleDocument = useMemo(() => isMultipleDocumentRound(messages), [messages]);
  const tableData = useMemo(() => documentRowsOf(messages), [messages]);
  const first = messages[0];
  const isCurrentSession = !!first && String(first.session_uuid) === currentSessionId;
  const isCurrentRound = !!first && extractRoundId(first) === currentRoundId;
  return {
    tableData,
    isMultipleDocument,
    currentSessionId,
    currentRoundId,
    isCurrentSession,
    isCurrentRound,
    isCurrent: isCurrentSession && isCurrentRound,
  };
}
