// The invitation shown in place of the feeds set-up to somebody without a registered account.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';

export function CreateSubscribe() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  return (
    <section className="tsr-create-subscribe">
      <h2>{t('feeds.neverMiss')}</h2>
      <p>{t('feeds.neverMissDesc')}</p>
      <div className="tsr-create-subscribe-art" aria-hidden="true" />
      <Button type="primary" onClick={() => (registered ? navigate('/app/ai-feeds/management') : signInLogto())}>
        {t('feeds.createMyOwnNow')}
      </Button>
    </section>
  );
}
