// "/app/partner-search": the landing search in its partner variant.
import { Button, Input } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { usePartnerSearchStart } from '../hooks/usePartnerSearchStart';
import { PARTNER_SEARCH_EXAMPLES, isPartnerMember } from '../partnerSearch';

/** The subtitle's line breaks as elements; the text itself stays text. */
function Lines({ text }: { text: string }) {
  const parts = text.split(/<br\s*\/?>/i);
  return (
    <>
      {parts.map((part, index) => (
        <span key={index}>
          {part}
          {index < parts.length - 1 && <br />}
        </span>
      ))}
    </>
  );
}

/** The partner pieces of the landing search: header, input and examples, all searching through `onSearch`. */
export function PartnerSearchLanding({ onSearch }: { onSearch: (query: string) => void }) {
  const { t, i18n } = useTranslation();
  const name = useAppSelector((state) => state.user.user?.name as string | undefined);
  const [query, setQuery] = useState('');
  const zh = i18n.language.startsWith('zh');
  return (
    <section className="tsr-partner-landing light">
      <h1>{t('partnerSearch.title', { nameSep: name ? `, ${name}` : '' })}</h1>
      <p>
        <Lines text={t('partnerSearch.subtitle')} />
      </p>
      <div className="tsr-partner-input">
        <Input.Search
          value={query}
          placeholder={t('partnerSearch.placeholder')}
          enterButton={t('partnerSearch.search')}
          onChange={(event) => setQuery(event.target.value)}
          onSearch={(value) => onSearch(value)}
        />
      </div>
      <h2>{t('partnerSearch.examples')}</h2>
      <ul className="tsr-partner-examples">
        {PARTNER_SEARCH_EXAMPLES.map((example) => (
          <li key={example.uuid}>
            <Button type="text" onClick={() => onSearch(zh ? example.zh : example.en)}>
              <small>{zh ? example.category_zh : example.category_en}</small> {zh ? example.zh : example.en}
            </Button>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function PartnerSearchLandingPage() {
  const start = usePartnerSearchStart();
  const [member] = useState(() => isPartnerMember());
  if (!member) return <Navigate replace to="/app/search" />;
  return <PartnerSearchLanding onSearch={(query) => void start(query)} />;
}
