// "Cite Paper": the item's own citations, or those the service formats for it.
import { CopyOutlined } from '@ant-design/icons';
import { Button, Modal, message } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { cleanText, usableCites, type PartnerCite, type PartnerItem } from '../partnerSearch';
import { partnerSearchService } from '../partnerSearchService';

type CiteState = { kind: 'loading' } | { kind: 'list'; cites: PartnerCite[] } | { kind: 'invalid' } | { kind: 'failed' } | { kind: 'none' };

export function Cites({ item, open, onClose }: { item: PartnerItem; open: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const [state, setState] = useState<CiteState>({ kind: 'none' });

  useEffect(() => {
    if (!open) return;
    if (item.cites && item.cites.length > 0) {
      setState({ kind: 'list', cites: usableCites(item.cites) });
      return;
    }
    if (!item.id || !item.ds_source) {
      setState({ kind: 'none' });
      return;
    }
    let live = true;
    setState({ kind: 'loading' });
    partnerSearchService
      .getCites({ paper_id: item.id, source: item.ds_source, title: cleanText(item.title) })
      .then((answer) => {
        if (!live) return;
        if (!Array.isArray(answer)) setState({ kind: 'invalid' });
        else setState({ kind: 'list', cites: usableCites(answer) });
      })
      .catch(() => live && setState({ kind: 'failed' }));
    return () => {
      live = false;
    };
  }, [open, item]);

  let body: React.ReactNode;
  if (state.kind === 'loading') body = <p>{t('partnerSearch.citeLoading')}</p>;
  else if (state.kind === 'invalid') body = <p>{t('partnerSearch.citeInvalid')}</p>;
  else if (state.kind === 'failed') body = <p>{t('partnerSearch.citeFailed')}</p>;
  else if (state.kind === 'none' || state.cites.length === 0) body = <p>{t('partnerSearch.citeNone')}</p>;
  else
    body = (
      <ul className="tsr-cites">
        {state.cites.map((entry, index) => (
          <li key={`${entry.cite_type}-${index}`}>
            <strong>{entry.cite_type}</strong>
            <p>{entry.cite}</p>
            <Button
              type="text"
              icon={<CopyOutlined />}
              aria-label={t('partnerSearch.copy')}
              onClick={() => {
                copy(String(entry.cite ?? ''));
                void message.success(t('partnerSearch.copied'));
              }}
            />
          </li>
        ))}
      </ul>
    );

  return (
    <Modal open={open} title={t('partnerSearch.citeTitle')} footer={null} onCancel={onClose}>
      {body}
    </Modal>
  );
}
