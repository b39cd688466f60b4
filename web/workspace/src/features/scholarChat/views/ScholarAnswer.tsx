// "/app/scholar-qa/:uuid": the rounds of one session beside the evidence of its current round.
import './scholarQa.css';
import { useEffect } from 'react';

import { removeStoredScholarSessions } from '../scholarStorage';
import { AnswerMain } from './AnswerMain';
import { EvidencePanel } from './EvidencePanel';

export function ScholarAnswer() {
  // The stored copy serves this page only; the slice keeps the sessions for the page's life.
  useEffect(() => () => removeStoredScholarSessions(), []);
  return (
    <div className="tsr-scholar-answer" data-screen="ScholarAnswer">
      <AnswerMain />
      <EvidencePanel />
    </div>
  );
}
