// "/app/partner-search": the landing search in its partner variant (light theme, the partner
// examples, the partner header), every search going to the partner results instead of a session.
import { useState } from 'react';
import { Navigate } from 'react-router-dom';

import { ScholarSearchPageNew } from '../../search';
import { usePartnerSearchStart } from '../hooks/usePartnerSearchStart';
import { PARTNER_SEARCH_EXAMPLES, isPartnerMember } from '../partnerSearch';

export function PartnerSearchLandingPage() {
  const start = usePartnerSearchStart();
  const [member] = useState(() => isPartnerMember());
  if (!member) return <Navigate replace to="/app/search" />;
  return <ScholarSearchPageNew theme="light" isPartnerSearch examples={PARTNER_SEARCH_EXAMPLES} onSearch={(query) => void start(query)} />;
}
