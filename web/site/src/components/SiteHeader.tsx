'use client';
// The site header: the brand mark (home of the page's language), the language switch and the user area.
import { usePathname } from 'next/navigation';

import { getBrandConfig } from '@tessarka/common/brand';
import { Logo } from '@tessarka/common/header';

import { languageFromPath } from '../lang/localeLanguage';
import { SiteLanguageSwitch } from './SiteLanguageSwitch';
import { SiteUserArea } from './SiteUserArea';

export function SiteHeader() {
  const lang = languageFromPath(usePathname(), 'en');
  const name = getBrandConfig().displayName;
  return (
    <header className="site-header">
      <a className="site-brand" href={`/${lang}`}>
        <Logo type="image" size={32} alt={name} />
        <span className="site-brand-name">{name}</span>
      </a>
      <div className="site-header-right">
        <SiteLanguageSwitch />
        <SiteUserArea />
      </div>
    </header>
  );
}
