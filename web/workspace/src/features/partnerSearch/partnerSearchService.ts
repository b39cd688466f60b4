// The partner library search of the paper service.
import { httpClient } from '../../api';
import type { PartnerAnswer, PartnerCite } from './partnerSearch';

export const partnerSearchService = {
  getAllResults: (record: { session_uuid: string; query: string; from: number; size: number }) =>
    httpClient.post<PartnerAnswer>('search/partner-search', record),
  getCites: (record: { paper_id: string; source: string; title: string }) => httpClient.post<PartnerCite[]>('search/paper/cite', record),
};
