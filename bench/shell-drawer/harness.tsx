// The narrow frame of "/app/search" for a signed-in user, so the bench can open the recent-sessions
// drawer the way the header's menu button does.
import '../../web/workspace/src/i18n';

import { configureStore } from '@reduxjs/toolkit';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';

import i18n from '../../web/workspace/src/i18n';
import { SideBarLayout } from '../../web/workspace/src/app/layouts/SideBarLayout';
import { rootReducer } from '../../web/workspace/src/app/store/createAppStore';

const store = configureStore({
  reducer: rootReducer,
  // The first listed session is the current one, so choosing another changes two rows.
  preloadedState: {
    user: { user: { preferred_username: 'Bench', token: 'x' }, visitor: null, showProfile: false },
    session: {
      chat_session_id: null,
      search_session_id: '00000000-0000-4000-8000-000000000001',
      pdf_session_id: null,
      shared_session_id: null,
      chatSession: null,
      chatStatus: 'idle',
      searchSessions: null,
      searchStatus: 'idle',
    },
  } as never,
  middleware: (getDefault) => getDefault({ serializableCheck: false, immutableCheck: false }),
});

createRoot(document.getElementById('root')!).render(
  <Provider store={store}>
    <I18nextProvider i18n={i18n}>
      <MemoryRouter initialEntries={['/app/search']}>
        <Routes>
          <Route path="/app" element={<SideBarLayout />}>
            <Route path="search" element={<div className="tsr-page" />} />
            <Route path="search/:uuid" element={<div className="tsr-page" />} />
          </Route>
        </Routes>
      </MemoryRouter>
    </I18nextProvider>
  </Provider>,
);
