'use client';
// The feeds landing page: what AI Feeds does, for whom, and the way into the workspace's feeds.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';

import { Footer } from '@tessarka/common/header';

import { SiteHeader } from '../components/SiteHeader';
import { pageNavigation } from '../lang/pageNavigation';
import banner from './images/banner.svg';
import researcher from './images/researcher.svg';
import student from './images/student.svg';
import team from './images/team.svg';
import '../site.css';

const PICTURES: Record<string, { src: string }> = { student, researcher, team };

export const FEEDS_ROUTE = '/app/ai-feeds';

interface Item {
  title: string;
  text: string;
  image?: string;
}

// A full load in the same view: the workspace document opens the feeds screen.
const openFeeds = () => pageNavigation.assign(FEEDS_ROUTE);

export function FeedsLanding() {
  const { t } = useTranslation();
  const list = (key: string) => t(key, { returnObjects: true }) as Item[];
  return (
    <div className="site-page feeds-landing">
      <SiteHeader />
      <main>
        <section className="feeds-intro">
          <h1>
            <span className="feeds-prefix">{t('site.feeds.prefix')}</span>
            {t('site.feeds.title')}
          </h1>
          <p className="feeds-subtitle">{t('site.feeds.subtitle')}</p>
          <p>{t('site.feeds.flood1')}</p>
          <p>{t('site.feeds.flood2')}</p>
          <img className="feeds-banner" src={banner.src} alt={t('site.feeds.bannerAlt')} width={640} height={320} />
          <div>
            <Button type="primary" size="large" onClick={openFeeds}>
              {t('site.feeds.getStarted')}
            </Button>
          </div>
        </section>
        <section className="feeds-how">
          <h2>{t('site.feeds.howTitle')}</h2>
          <ol className="feeds-cards">
            {list('site.feeds.how').map((item) => (
              <li key={item.title}>
                <h3>{item.title}</h3>
                <p>{item.text}</p>
              </li>
            ))}
          </ol>
        </section>
        <section className="feeds-why">
          <h2>{t('site.feeds.whyTitle')}</h2>
          <ul className="feeds-cards">
            {list('site.feeds.why').map((item) => (
              <li key={item.title}>
                <h3>{item.title}</h3>
                <p>{item.text}</p>
              </li>
            ))}
          </ul>
        </section>
        <section className="feeds-for">
          <h2>{t('site.feeds.forTitle')}</h2>
          <ul className="feeds-cards">
            {list('site.feeds.for').map((item) => (
              <li key={item.title}>
                <img src={PICTURES[item.image ?? '']?.src} alt="" width={240} height={160} />
                <h3>{item.title}</h3>
                <p>{item.text}</p>
              </li>
            ))}
          </ul>
        </section>
        <section className="feeds-cta">
          <h2>{t('site.feeds.ctaTitle')}</h2>
          <p>{t('site.feeds.ctaSubtitle')}</p>
          <p className="feeds-tip">{t('site.feeds.ctaTip')}</p>
          <Button type="primary" size="large" onClick={openFeeds}>
            {t('site.feeds.subscribe')}
          </Button>
        </section>
      </main>
      <Footer />
    </div>
  );
}
