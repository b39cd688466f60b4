// The page-not-found screen: back one step when the visitor came from this site, else home.
import { Button } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { isFromSameSite } from '../utils/domain';
import './notFound.css';

export interface NotFoundProps {
  title?: string;
  description?: string;
  secondaryLabel?: string;
}

export function NotFound({ title = '404', description, secondaryLabel }: NotFoundProps) {
  const { t } = useTranslation();
  const [sameSite, setSameSite] = useState(false);
  useEffect(() => setSameSite(isFromSameSite()), []);
  return (
    <div className="not-found">
      <div className="not-found__art" aria-hidden>
        <span className="not-found__moon" />
        <span className="not-found__star">✦</span>
        <span className="not-found__astronaut">🧑‍🚀</span>
      </div>
      <p className="not-found__description">{description ?? t('notFound.description')}</p>
      <h1 className="not-found__title">{title}</h1>
      <Button autoInsertSpace={false} type="primary" onClick={() => (sameSite ? window.history.back() : window.location.assign('/'))}>
        {secondaryLabel ?? t('notFound.back')} <span aria-hidden>→</span>
      </Button>
    </div>
  );
}

export function NotFoundPage() {
  return <NotFound />;
}

export default NotFoundPage;
