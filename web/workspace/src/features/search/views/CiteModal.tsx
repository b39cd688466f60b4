// The citation texts of a paper, as the service formats them.
import { Button, Modal, Spin } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { chatService } from '../../../api/services';

export interface CitePaper {
  paperId?: string;
  source?: string;
  title?: string;
}

interface CiteFormat {
  title?: string;
  snippet?: string;
}

export function CiteModal({ open, paper, onClose }: { open: boolean; paper: CitePaper | null; onClose: () => void }) {
  const { t } = useTranslation();
  const [cites, setCites] = useState<CiteFormat[] | null>(null);

  useEffect(() => {
    if (!open || !paper) return;
    let live = true;
    setCites(null);
    chatService
      .getPaperCite({ paper_id: paper.paperId, source: paper.source, title: paper.title })
      .then((answer) => live && setCites(((answer as { cites?: CiteFormat[] })?.cites ?? []).filter(Boolean)))
      .catch(() => live && setCites([]));
    return () => {
      live = false;
    };
  }, [open, paper]);

  return (
    <Modal open={open} title={t('search.citeModal.title')} footer={null} onCancel={onClose} destroyOnClose>
      {cites === null ? (
        <Spin tip={t('search.citeModal.loading')} />
      ) : cites.length === 0 ? (
        <p>{t('search.citeModal.empty')}</p>
      ) : (
        cites.map((cite, i) => (
          <div key={i} className="tsr-cite">
            <strong>{cite.title}</strong>
            <p>{cite.snippet}</p>
            <Button size="small" onClick={() => copy(String(cite.snippet ?? ''))}>
              {t('search.citeModal.copy')}
            </Button>
          </div>
        ))
      )}
    </Modal>
  );
}
