// Page tests of the session page open it as the router places it: inside the "/app" frame with its
// sidebar layout (which loads the session's history), answered from the recorded service fixtures,
// and in Table view.
import { act } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { Route, Routes } from 'react-router-dom';

import { SideBarLayout } from '../../../app/layouts/SideBarLayout';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { renderPage } from '../../../test/renderPage';
import type { useServiceFixtures } from '../../../test/service';
import { quickSearchActions } from '../../../entities/quickSearch';
import { MoveLibsHost } from '../../library';
import { answerWith, DEEP_SESSION, QUICK_SESSION } from '../../../test/namedFixtures';
import { SearchSessionPage } from './SearchSessionPage';

export const SESSION_USER = { sub: 'u1', preferred_username: 'Ada', token: 'x' };

/** `history`: the recorded history answer, or null when the test answers the history itself. */
export function openSessionPage(service: ReturnType<typeof useServiceFixtures>, history: string | null = 'search-history', user = SESSION_USER) {
  if (history !== null) answerWith(service, 'search/history', history);
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
  answerWith(service, 'search/exa/columns', 'search-exa-columns');
  const view = renderPage(
    <Routes>
      <Route element={<SideBarLayout />}>
        <Route path="search/:uuid" element={<SearchSessionPage />} />
      </Route>
    </Routes>,
    { path: `/app/search/${DEEP_SESSION}`, route: '/app/*', user },
  );
  act(() => {
    view.store.dispatch(quickSearchActions.setSearchLayout('table'));
  });
  return view;
}

/**
 * The deep-search session's page opened with a question to ask (the `q` key), its history empty:
 * the page sends the question and shows its run as the service streams it.
 */
export function askOnSessionPage(question: string) {
  return renderPage(
    <Routes>
      <Route element={<SideBarLayout />}>
        <Route path="search/:uuid" element={<SearchSessionPage />} />
      </Route>
    </Routes>,
    { path: `/app/search/${DEEP_SESSION}?q=${encodeURIComponent(question)}`, route: '/app/*', user: SESSION_USER },
  );
}

/**
 * The quick-search session's page, with the add-to-library dialog the application root mounts
 * beside every route; its results come from the recorded page `results`.
 */
export function openQuickSessionPage(service: ReturnType<typeof useServiceFixtures>, results = 'quick-search-page-1') {
  // A stored sign-in that is still valid, so the layout's session watch keeps the user signed in.
  const user = { ...SESSION_USER, user_id: 'u1', team_id: 't1', token: validToken() };
  StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
  answerWith(service, 'search/history', 'search-history-empty');
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
  answerWith(service, 'search/quick-search', results);
  answerWith(service, 'search/quick-search/vote', 'quick-search-vote');
  return renderPage(
    <AntApp>
      <Routes>
        <Route element={<SideBarLayout />}>
          <Route path="search/:uuid" element={<SearchSessionPage />} />
        </Route>
      </Routes>
      <MoveLibsHost />
    </AntApp>,
    { path: `/app/search/${QUICK_SESSION}`, route: '/app/*', user },
  );
}

/** A sign-in token (unsigned: the page never checks signatures) that expires in a day. */
export function validToken(): string {
  const part = (value: object) => btoa(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `${part({ alg: 'none', typ: 'JWT' })}.${part({ sub: 'u1', exp: Math.floor(Date.now() / 1000) + 86_400 })}.x`;
}
