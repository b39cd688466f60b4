// "/contact-us": how to reach the maker.
import { useTranslation } from 'react-i18next';

import { getCurrentBrandConfig } from '@workspace/config/brand';
import { Logo } from '@workspace/shell/brand/Logo';

import './account.css';

export function ContactPage() {
  const { t } = useTranslation();
  const brand = getCurrentBrandConfig();
  // A build without a support address shows no mail link (an empty one would open a blank mail).
  const supportEmail = brand.supportEmail.trim();
  return (
    <div className="contact-page">
      <header className="contact-page__header">
        <Logo type="img" />
        <strong>{brand.displayName}</strong>
        <span>{t('common.contactUsObj.subtitle')}</span>
      </header>
      <main className="contact-page__main">
        <h1>{t('common.contactUsObj.title')}</h1>
        {supportEmail && <a href={`mailto:${supportEmail}`}>{supportEmail}</a>}
        <p>{t('footer.copyright')}</p>
        <div className="contact-page__links">
          <a href="/privacy-policy" onClick={(event) => openNew(event, '/privacy-policy')}>
            {t('footer.privacyPolicy')}
          </a>
          <a href="/terms-of-service" onClick={(event) => openNew(event, '/terms-of-service')}>
            {t('footer.termsOfService')}
          </a>
        </div>
      </main>
    </div>
  );
}

function openNew(event: React.MouseEvent, address: string) {
  event.preventDefault();
  window.open(address, '_blank');
}

export default ContactPage;
