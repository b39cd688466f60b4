// The footer below the landing page and the shared search page.
import type { HTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { Logo } from './Logo';
import './brand.css';

export const footerFeatures = (locale: string) => [
  { key: 'scholar-search', label: 'footer.features.scholarSearch', address: `/${locale}/scholar-search?f=nav` },
  { key: 'ai-feeds', label: 'footer.features.aiFeeds', address: '/app/ai-feeds' },
  { key: 'library', label: 'footer.features.library', address: '/app/library' },
];

export interface FooterProps extends HTMLAttributes<HTMLElement> {
  locale?: string;
}

export function Footer({ locale, className, ...rest }: FooterProps) {
  const { t, i18n } = useTranslation();
  const brand = getCurrentBrandConfig();
  const language = i18n.language;
  // The contact column is the support address alone: a build without one shows no column. (There
  // is no FAQ page in this build, so the links name none.)
  const supportEmail = brand.supportEmail.trim();
  const links = (
    <div className="site-footer__links">
      <a href="/privacy-policy" target="_blank" rel="noopener noreferrer">
        {t('footer.privacyPolicy')}
      </a>
      <a href="/terms-of-service" target="_blank" rel="noopener noreferrer">
        {t('footer.termsOfService')}
      </a>
    </div>
  );
  return (
    <footer className={`site-footer${className ? ` ${className}` : ''}`} {...rest}>
      <div className="site-footer__columns">
        <div className="site-footer__brand">
          <div className="site-footer__name">
            <Logo type="img" size={32} /> <span>{brand.displayName}</span>
          </div>
          <p> {t('footer.description')}</p>
          <p className="site-footer__legal">{t('footer.copyright')}</p>
          {links}
        </div>
        <div className="site-footer__features">
          <h4>{t('footer.features.title')}</h4>
          {footerFeatures(locale ?? language).map((feature) => (
            <button key={feature.key} type="button" className="site-footer__feature" onClick={() => window.open(feature.address, '_self')}>
              {t(feature.label)}
            </button>
          ))}
        </div>
        {supportEmail && (
          <div className="site-footer__contact">
            <h4>{t('footer.contact.title')}</h4>
            <a href={`mailto:${supportEmail}`}>{supportEmail}</a>
          </div>
        )}
      </div>
      <div className="site-footer__narrow">
        <p className="site-footer__legal">{t('footer.copyright')}</p>
        {links}
      </div>
    </footer>
  );
}

export default Footer;
