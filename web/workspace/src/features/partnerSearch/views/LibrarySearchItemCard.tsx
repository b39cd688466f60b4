// One holding of the partner library.
import { Button, Tag } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { cleanText, safeHttpUrl, type PartnerItem } from '../partnerSearch';
import { Cites } from './Cites';

/** Author, date and publisher, a "-" only between two present parts. */
export function metaLine(item: PartnerItem): string {
  return [item.author, item.pub_date, item.publisher]
    .map((part) => cleanText(part))
    .filter(Boolean)
    .join(' - ');
}

export function LibrarySearchItemCard({ item }: { item: PartnerItem }) {
  const { t } = useTranslation();
  const [citing, setCiting] = useState(false);
  const title = cleanText(item.title);
  const address = safeHttpUrl(item.resource_url) ?? safeHttpUrl(item.url);
  return (
    <article className="tsr-partner-card">
      {item.type_label && <Tag>{cleanText(item.type_label)}</Tag>}
      <h3>
        {address ? (
          <a href={address} target="_blank" rel="noopener noreferrer">
            {title}
          </a>
        ) : (
          title
        )}
      </h3>
      <p className="tsr-partner-meta">{metaLine(item)}</p>
      <p className="tsr-partner-abstract">{cleanText(item.abstract_snippet)}</p>
      <Button size="small" onClick={() => setCiting(true)}>
        {t('partnerSearch.cite')}
      </Button>
      <Cites item={item} open={citing} onClose={() => setCiting(false)} />
    </article>
  );
}
