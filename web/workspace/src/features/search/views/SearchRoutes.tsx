// The search screens' routes, until the application's route table takes them in.
import { Route } from 'react-router-dom';

import { useLocationSync } from '../hooks/useLocationSync';
import { NewScholarSearch } from './NewScholarSearch';
import { ScholarSearchPageNew } from './ScholarSearchPageNew';
import { SearchSessionHost } from './SearchSessionHost';

function EntryRoute() {
  useLocationSync();
  return <NewScholarSearch />;
}

function LandingRoute() {
  useLocationSync();
  return <ScholarSearchPageNew />;
}

export const searchRoutes = () => [
  <Route key="search" path="/app/search" element={<EntryRoute />} />,
  <Route key="search-session" path="/app/search/:uuid" element={<SearchSessionHost />} />,
  <Route key="scholar-search" path="/scholar-search" element={<LandingRoute />} />,
];
