// The providers a screen runs under in page tests: the given store, the language instance, the
// component kit's app context (its message and modal calls need it) and a memory router opened at
// `path`. `extra` renders inside the router before the screen (probes that read the location).
import type { Store } from '@reduxjs/toolkit';
import { App as AntApp } from 'antd';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';

import i18n from '../i18n';

export function pageFrame(store: Store, path: string, extra?: ReactNode) {
  return function PageFrame({ children }: { children: ReactNode }) {
    return (
      <Provider store={store}>
        <I18nextProvider i18n={i18n}>
          <AntApp>
            <MemoryRouter initialEntries={[path]}>
              {extra}
              {children}
            </MemoryRouter>
          </AntApp>
        </I18nextProvider>
      </Provider>
    );
  };
}
