// Page tests of the session page open it as the router places it: inside the "/app" frame with its
// sidebar layout (which loads the session's history), answered from the recorded service fixtures,
// and in Table view.
import { act } from '@testing-library/react';
import { Route, Routes } from 'react-router-dom';

import { SideBarLayout } from '../../../shell/layouts/SideBarLayout';
import { renderPage } from '../../../test/renderPage';
import type { useServiceFixtures } from '../../../test/service';
import { quickSearchActions } from '../../quickSearch/quickSearchSlice';
import { answerWith, DEEP_SESSION } from '../../search/test/namedFixtures';
import { SearchSessionPage } from './SearchSessionPage';

export const SESSION_USER = { sub: 'u1', preferred_username: 'Ada', token: 'x' };

export function openSessionPage(service: ReturnType<typeof useServiceFixtures>, history = 'search-history') {
  answerWith(service, 'search/history', history);
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
  answerWith(service, 'search/exa/columns', 'search-exa-columns');
  const view = renderPage(
    <Routes>
      <Route element={<SideBarLayout />}>
        <Route path="search/:uuid" element={<SearchSessionPage />} />
      </Route>
    </Routes>,
    { path: `/app/search/${DEEP_SESSION}`, route: '/app/*', user: SESSION_USER },
  );
  act(() => {
    view.store.dispatch(quickSearchActions.setSearchLayout('table'));
  });
  return view;
}
