// The landing screen's greeting; the partner-university variant adds its own title and a subtitle.
import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../../entities/user';

/**
 * The subtitle resource may hold line breaks written as `<br/>`; they become elements and every
 * other character stays text, so the resource is never parsed as markup.
 */
function TextWithBreaks({ text }: { text: string }) {
  const lines = text.split(/<br\s*\/?>/i);
  return (
    <>
      {lines.map((line, index) => (
        <Fragment key={index}>
          {index > 0 && <br />}
          {line}
        </Fragment>
      ))}
    </>
  );
}

export function SearchHeaderNew({ className, isPartnerSearch }: { className?: string; isPartnerSearch?: boolean }) {
  const { t } = useTranslation();
  const userName = useAppSelector(userSelectors.userName);
  const nameSep = userName ? t('search.nameSep', { name: userName }) : '';
  return (
    <header className={['tsr-search-header', isPartnerSearch ? 'is-partner' : '', className ?? ''].join(' ')}>
      <h1 className="tsr-search-title">{t(isPartnerSearch ? 'search.partnerTitle' : 'search.titleNew', { nameSep })}</h1>
      {isPartnerSearch && (
        <p className="tsr-search-subtitle">
          <TextWithBreaks text={t('search.partnerSubtitle')} />
        </p>
      )}
    </header>
  );
}
