// The landing screen's greeting.
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../user/userSlice';

export function SearchHeaderNew({ className }: { className?: string; isPartnerSearch?: boolean }) {
  const { t } = useTranslation();
  const userName = useAppSelector(userSelectors.userName);
  return (
    <header className={['tsr-search-header', className ?? ''].join(' ')}>
      <h1 className="tsr-search-title">{t('search.titleNew', { nameSep: userName ? t('search.nameSep', { name: userName }) : '' })}</h1>
    </header>
  );
}
