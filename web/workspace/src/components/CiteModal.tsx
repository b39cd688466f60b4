// The citation texts of a paper: the ready list when the paper carries one, else the service's.
import './citeModal.css';
import { CopyOutlined } from '@ant-design/icons';
import { Button, message, Modal, Spin, type ModalProps } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { chatService } from '../api/services';

export interface CiteEntry {
  cite_type?: string;
  cite?: string;
}

/** A paper as older callers name it. */
export interface CitePaper {
  paperId?: string;
  source?: string;
  title?: string;
}

export interface CiteModalProps extends Omit<ModalProps, 'title'> {
  cites?: CiteEntry[] | null;
  paperId?: string;
  source?: string;
  title?: string;
  paper?: CitePaper | null;
  onClose?: () => void;
}

type Loaded = { state: 'loading' } | { state: 'list'; list: CiteEntry[] } | { state: 'failed'; text: string };

/** Entries worth showing: a non-blank citation that is not an HTML page. */
export const usableCites = (list: unknown[]): CiteEntry[] =>
  list.filter((entry): entry is CiteEntry => {
    const text = typeof (entry as CiteEntry | null)?.cite === 'string' ? (entry as CiteEntry).cite!.trim() : '';
    return text !== '' && !text.toLowerCase().startsWith('<html');
  });

export function CiteModal({ cites, paperId, source, title, paper, onClose, open, onCancel, ...modal }: CiteModalProps) {
  const { t } = useTranslation();
  const id = paperId ?? paper?.paperId;
  const from = source ?? paper?.source;
  const heading = title ?? paper?.title;
  const [loaded, setLoaded] = useState<Loaded>({ state: 'list', list: [] });

  useEffect(() => {
    if (!open) return;
    if (Array.isArray(cites) && cites.length > 0) {
      setLoaded({ state: 'list', list: cites });
      return;
    }
    if (!id || !from) {
      setLoaded({ state: 'list', list: [] });
      return;
    }
    let live = true;
    setLoaded({ state: 'loading' });
    chatService
      .getPaperCite({ paper_id: id, source: from, title: heading })
      .then((answer) => {
        if (!live) return;
        setLoaded(
          Array.isArray(answer)
            ? { state: 'list', list: usableCites(answer) }
            : { state: 'failed', text: t('search.citeModal.invalidFormat') },
        );
      })
      .catch(() => live && setLoaded({ state: 'failed', text: t('search.citeModal.error') }));
    return () => {
      live = false;
    };
  }, [open, cites, id, from, heading, t]);

  const close: ModalProps['onCancel'] = (event) => {
    onCancel?.(event);
    onClose?.();
  };

  return (
    <Modal {...modal} open={open} title={t('search.citeModal.title')} footer={null} onCancel={close} destroyOnClose>
      {loaded.state === 'loading' && <Spin tip={t('search.citeModal.loading')}>{t('search.citeModal.loading')}</Spin>}
      {loaded.state === 'failed' && <p className="tsr-cite-error">{loaded.text}</p>}
      {loaded.state === 'list' && loaded.list.length === 0 && <p>{t('search.citeModal.noData')}</p>}
      {loaded.state === 'list' &&
        loaded.list.map((entry, i) => (
          <div key={i} className="tsr-cite">
            <strong>{entry.cite_type}</strong>
            <p>{entry.cite}</p>
            <Button
              size="small"
              type="text"
              icon={<CopyOutlined />}
              aria-label={t('search.citeModal.copy')}
              onClick={() => {
                copy(String(entry.cite ?? ''), { format: 'text/plain' });
                void message.success(t('common.copied'));
              }}
            />
          </div>
        ))}
    </Modal>
  );
}
