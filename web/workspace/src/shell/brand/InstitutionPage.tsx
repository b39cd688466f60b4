// "/institution": pick a partner institution and sign in through its connector.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { pageOrigin } from '../../utils/url';
import { LanguageSwitch } from '../header/LanguageSwitch';
import { fetchInstitutions, institutionAuthorizeUrl, matchInstitutions, mockInstitutions, safeRedirectUri, type Institution } from './institutions';
import { SvgLogo } from './Logo';
import { SearchInput } from './SearchInput';
import './brand.css';

export const EMPTY_STATE_IMG = '/assets/empty-state-CkhJ8cec.png';
export const NO_INSTITUTION_IMG = '/assets/no-institution-BVlr3hdL.png';

export function InstitutionPage() {
  const { t, i18n } = useTranslation();
  const brand = getCurrentBrandConfig();
  const [institutions, setInstitutions] = useState<Institution[]>(mockInstitutions);
  const [query, setQuery] = useState('');

  useEffect(() => {
    let alive = true;
    void fetchInstitutions().then((list) => alive && setInstitutions(list));
    return () => {
      alive = false;
    };
  }, []);

  const matches = useMemo(() => matchInstitutions(institutions, query), [institutions, query]);
  const open = (institution: Institution) => {
    const redirect = safeRedirectUri(new URLSearchParams(window.location.search).get('app_redirect_uri'), pageOrigin());
    window.location.assign(institutionAuthorizeUrl(institution, redirect));
  };

  return (
    <div className="institution-page">
      <header className="institution-page__header">
        <a href={`/${i18n.language === 'zh' ? 'zh' : 'en'}`} className="header-brand">
          <SvgLogo size={32} alt={brand.displayName} /> <span>{brand.displayName}</span>
        </a>
        <LanguageSwitch variant="icon" />
      </header>
      <main className="institution-page__main">
        <h1>{t('common.institutionLogin')}</h1>
        <SearchInput value={query} placeholder={t('common.inputInstitutionName')} onChange={(event) => setQuery(event.target.value)} />
        {query.trim() === '' ? (
          <img src={EMPTY_STATE_IMG} alt="" className="institution-page__state" />
        ) : matches.length === 0 ? (
          <div className="institution-page__none">
            <img src={NO_INSTITUTION_IMG} alt="" className="institution-page__state" />
            <p>{t('common.institutionNotFound')}</p>
            {brand.supportEmail.trim() !== '' && (
              <p>
                {t('common.contactUs')} {brand.supportEmail}
              </p>
            )}
          </div>
        ) : (
          <ul className="institution-page__list">
            {matches.map((institution, index) => (
              <li key={`${institution.id}-${index}`}>
                <button type="button" className="institution-page__row" onClick={() => open(institution)}>
                  <img src={institution.icon} alt="" width={32} height={32} /> <span>{institution.zh}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </main>
    </div>
  );
}

export default InstitutionPage;
