// Details of a cited work: looked up by its citation text when that is all there is, with
// cite and add-to-library actions.
import { Button, ConfigProvider, Empty } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { libraryService } from '../../../api';
import { CiteModal } from '../../../components/CiteModal';
import { getPaperCite } from '../surveyThunks';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch } from '../../../store/hooks';
import { isEmptyAbstract } from '../../../components/isEmptyAbstract';
import { Modal } from '../../../components/Modal';
import { isHttpAddress } from '../../../utils/url';

type Rec = Record<string, unknown>;
export interface ReferPaper extends Rec {
  id?: unknown;
  title?: string;
  abstract?: string;
  authors?: string;
  years?: unknown;
  conferences?: string;
  count?: number;
  pdf_url?: string;
  meta?: Rec;
}

export interface ReferModalProps {
  open: boolean;
  onCancel?: () => void;
  title?: string;
  paper?: ReferPaper | null;
}

// Text after "2020)" or "x 2020." up to the next sentence end, " In " or an address.
const CITATION_FORM = /(?:\d{4}\)|.\s\d{4}\.)\s*\S.*?(?=\.\s*[A-Z]| In |\.|\shttps?:\/\/)/;

export const looksLikeCitation = (text: string) => CITATION_FORM.test(text);

const textOf = (value: unknown) => (typeof value === 'string' ? value : value == null ? '' : String(value));

export function ReferModal({ open, onCancel, title, paper }: ReferModalProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [shown, setShown] = useState<ReferPaper | null | undefined>(paper);
  const [expanded, setExpanded] = useState(false);
  const [citeOpen, setCiteOpen] = useState(false);

  useEffect(() => setShown(paper), [paper]);

  useEffect(() => {
    if (!title || !looksLikeCitation(title)) return undefined;
    let live = true;
    libraryService
      .getMetadataByTitle(title)
      .then((answer) => {
        const { found, metadata } = (answer ?? {}) as { found?: boolean; metadata?: Rec };
        if (!live || found !== true || !metadata) return;
        setShown({
          id: metadata.id,
          abstract: textOf(metadata.abstract),
          authors: Array.isArray(metadata.authors) ? metadata.authors.join(',') : textOf(metadata.authors),
          years: metadata.date,
          title: textOf(metadata.title),
          conferences: textOf(metadata.journal),
          meta: { source: metadata.data_source },
        });
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [title]);

  const meta = (shown?.meta ?? {}) as Rec;
  const heading = shown?.title || textOf(meta.title);
  const abstract = shown?.abstract || textOf(meta.abstract);
  const authors = textOf(shown?.authors).split(',').filter(Boolean).slice(0, 2).join(' / ');
  const subtitle = [authors, shown?.conferences, textOf(shown?.years)].filter(Boolean).join(' ');
  // The title links out only to a web address; any other scheme shows the title as text.
  const metaUrl = isHttpAddress(textOf(meta.url)) ? textOf(meta.url) : '';

  const cite = () => {
    void dispatch(getPaperCite({ paper_id: meta.id, source: meta.source, title: meta.title }));
    setCiteOpen(true);
  };
  const addToLibrary = () => {
    const metaAbstract = textOf(meta.abstract);
    getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, {
      source: 'search',
      type: shown?.pdf_url || meta.pdf_url ? 'url' : 'text',
      title: heading,
      content: isEmptyAbstract(metaAbstract) ? t('quickRead.noAbstract') : metaAbstract,
      metadata: meta,
    });
    onCancel?.();
  };

  return (
    <ConfigProvider
      theme={{ components: { Button: { colorPrimary: '#23282F', colorPrimaryHover: '#23282FCC', colorPrimaryActive: '#23282F' } } }}
    >
      <Modal open={open} onCancel={onCancel} destroyOnClose width={472} closable className="refer-modal" styles={shown ? { body: { height: 278 } } : undefined}>
        {shown && (
          <div className="refer-modal-header">
            {metaUrl ? (
              <a href={metaUrl} target="_blank" rel="noopener noreferrer">
                {heading}
              </a>
            ) : (
              heading
            )}
          </div>
        )}
        {shown && subtitle && <div className="refer-modal-subtitle">{subtitle}</div>}
        {shown && (
          <div className="refer-modal-abstract">
            {abstract && !isEmptyAbstract(abstract) ? (
              <>
                <div className={expanded ? 'expanded' : 'collapsed'}>{abstract}</div>
                <button type="button" className="refer-modal-toggle" aria-expanded={expanded} aria-label={t(expanded ? 'common.collapse' : 'common.expand')} onClick={() => setExpanded((v) => !v)}>
                  {expanded ? '−' : '+'}
                </button>
              </>
            ) : (
              t('quickRead.noAbstract')
            )}
          </div>
        )}
        {(!shown || !abstract) && !title && (
          <Empty
            description={
              <>
                {t('common.unableToAutoMatchPaperInformation')}
                {t('common.tryQuickSearch')}
              </>
            }
          />
        )}
        {!shown && title && <div className="refer-modal-title-text">{title}</div>}
        {shown && (
          <div className="refer-modal-footer">
            <span>{t('survey.referModal.quoteCount', { count: Number(shown.count ?? meta.citations ?? 0) })}</span>
            <Button type="link" onClick={cite}>
              {t('common.cite')}
            </Button>
            <Button type="primary" onClick={addToLibrary}>
              {t('library.addToLibrary')}
            </Button>
          </div>
        )}
      </Modal>
      <CiteModal
        zIndex={1001}
        open={citeOpen}
        onClose={() => setCiteOpen(false)}
        paper={{ paperId: textOf(meta.id), source: textOf(meta.source), title: heading }}
      />
    </ConfigProvider>
  );
}
