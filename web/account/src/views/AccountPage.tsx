// "/user": the signed-in account's e-mail and join date.
import dayjs from 'dayjs';
import { useTranslation } from 'react-i18next';

import { useAppSelector, userSelectors } from '@tessarka/common/session';

export function formatJoinDate(createdAt: unknown, language: string): string {
  if (typeof createdAt !== 'string' && typeof createdAt !== 'number') return '';
  const date = dayjs(createdAt);
  if (!date.isValid()) return '';
  return language === 'zh' ? date.format('YYYY-MM-DD') : date.locale('en').format('MMMM DD, YYYY');
}

export function AccountPage() {
  const { t, i18n } = useTranslation('user');
  const user = useAppSelector(userSelectors.user);
  const email = (typeof user?.email === 'string' && user.email) || '--';
  return (
    <div className="account-page">
      <section className="account-card">
        <div className="account-card__header">
          <svg className="account-card__avatar" viewBox="0 0 64 64" role="img" aria-label="avatar">
            <circle cx="32" cy="32" r="32" fill="#eef0f3" />
            <circle cx="32" cy="25" r="10" fill="#b8bec7" />
            <path d="M14 54c3-10 10-15 18-15s15 5 18 15" fill="#b8bec7" />
          </svg>
          <div>
            <div className="account-card__email">{email}</div>
            <div className="account-card__since">
              {t('header.memberSince')}
              {formatJoinDate(user?.created_at, i18n.language)}
            </div>
          </div>
        </div>
        <h2>{t('account.title')}</h2>
        <div className="account-card__row">
          <span>{t('account.connections')}</span>
          <span>{email}</span>
        </div>
      </section>
    </div>
  );
}

export default AccountPage;
