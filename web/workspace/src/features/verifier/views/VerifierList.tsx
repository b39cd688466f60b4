// Stub until the verified-paper list lands: the verified paper titles of the session's rounds.
import type { ReactNode } from 'react';

import { useAppSelector } from '../../../store/hooks';
import { chatSelectors } from '../../chat/chatSelectors';
import { getFlatOnlyVerification } from '../../chat/eventTree';

export function VerifierList({ children }: { children?: ReactNode }) {
  const rounds = useAppSelector(chatSelectors.getSearchOnlyVerificationRounds());
  return (
    <div className="tsr-verifier-list">
      {rounds.flatMap((round) =>
        getFlatOnlyVerification(round.rootNode)
          .filter((node) => node.end)
          .map((node) => (
            <div key={node.runId} className="tsr-verifier-item" data-run-id={node.runId}>
              {String(node.end?.data?.action ?? '')}
            </div>
          )),
      )}
      {children}
    </div>
  );
}
