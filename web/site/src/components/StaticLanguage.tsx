'use client';
// Pages outside the language frames (the legal texts) render in English and store nothing.
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';

import { i18nFor } from '../i18n';

export function StaticLanguage({ children }: { children: ReactNode }) {
  return <I18nextProvider i18n={i18nFor('en')}>{children}</I18nextProvider>;
}
