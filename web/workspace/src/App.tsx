import { BrowserRouter, Route, Routes } from 'react-router-dom';

// ---- Routes of the web-only features (move into the route table when it lands) ----
import './features/webOnly.css';
import { Feeds } from './features/feeds/views/Feeds';
import { FeedsManagement } from './features/feeds/views/FeedsManagement';
import { IdeaDiscovery } from './features/ideaDiscovery/views/IdeaDiscovery';
import { InspirationDetailPage } from './features/inspiration/views/InspirationDetailPage';
import { InspirationPage, RedirectToAgentDetail } from './features/inspiration/views/InspirationPage';
import { PartnerSearchLandingPage } from './features/partnerSearch/views/PartnerSearchLandingPage';
import { PartnerSearchResultPage } from './features/partnerSearch/views/PartnerSearchResultPage';
import { ProjectDetailPage } from './features/projects/views/ProjectDetail';
import { ProjectsPage } from './features/projects/views/ProjectsList';

function WebOnlyRoutes() {
  return (
    <Routes>
      <Route path="/app/ai-feeds" element={<Feeds />} />
      <Route path="/app/ai-feeds/management" element={<FeedsManagement />} />
      <Route path="/app/projects" element={<ProjectsPage />} />
      <Route path="/app/project/:projectId" element={<ProjectDetailPage />} />
      <Route path="/app/agent" element={<InspirationPage />} />
      <Route path="/app/agent/:id" element={<InspirationDetailPage />} />
      <Route path="/app/agent-share/:id" element={<InspirationDetailPage />} />
      <Route path="/app/inspiration" element={<RedirectToAgentDetail />} />
      <Route path="/app/inspiration/:id" element={<RedirectToAgentDetail />} />
      <Route path="/app/agents/idea-discovery" element={<IdeaDiscovery />} />
      <Route path="/app/agents/idea-discovery/:workflowId" element={<IdeaDiscovery />} />
      <Route path="/app/partner-search" element={<PartnerSearchLandingPage />} />
      <Route path="/app/partner-search/:uuid" element={<PartnerSearchResultPage />} />
      <Route path="*" element={<main className="tsr-workspace">Tessarka</main>} />
    </Routes>
  );
}
// ---- end of the web-only routes ----

export function App() {
  return (
    <BrowserRouter>
      <WebOnlyRoutes />
    </BrowserRouter>
  );
}
