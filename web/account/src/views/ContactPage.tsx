// "/contact-us": how to reach the maker.
import { useTranslation } from 'react-i18next';

import { GlobalOutlined, QrcodeOutlined } from '@ant-design/icons';
import { Popover } from 'antd';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { getSocialChannels, Logo, type SocialChannel } from '@tessarka/common/header';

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
        <SocialChannels channels={getSocialChannels()} />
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

/** The maker's channels: a page opens in a new window, a QR picture shows on hover. */
function SocialChannels({ channels }: { channels: SocialChannel[] }) {
  if (channels.length === 0) return null;
  return (
    <ul className="contact-page__channels">
      {channels.map((channel) => (
        <li key={channel.name}>
          {channel.url ? (
            <a href={channel.url} aria-label={channel.name} title={channel.name} onClick={(event) => openNew(event, channel.url!)}>
              <GlobalOutlined />
            </a>
          ) : (
            <Popover trigger="hover" placement="bottom" content={<img src={channel.qr} alt={channel.name} width={120} height={120} />}>
              <button type="button" aria-label={channel.name} title={channel.name}>
                <QrcodeOutlined />
              </button>
            </Popover>
          )}
        </li>
      ))}
    </ul>
  );
}

function openNew(event: React.MouseEvent, address: string) {
  event.preventDefault();
  window.open(address, '_blank');
}

export default ContactPage;
