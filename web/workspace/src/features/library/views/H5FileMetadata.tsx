// An item's details in a drawer: the service's detail, or the local one for imported items.
import { Descriptions, Drawer, Spin, Typography } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { getItemDetail } from '../../collection/collectionSlice';
import { isLocalEntityId, type CollectionItemDetail } from '../../collection/localRecords';
import { useAccountId } from '../hooks/useAccountId';

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

export function MetadataBar({ detail }: { detail: CollectionItemDetail }) {
  const { t } = useTranslation();
  const metadata = (detail.metadata ?? {}) as Record<string, unknown>;
  const authors = Array.isArray(detail.authors) ? detail.authors.map((a) => (typeof a === 'string' ? a : text((a as { name?: unknown })?.name))).join(', ') : '';
  return (
    <Descriptions column={1} size="small" bordered>
      <Descriptions.Item label={t('collection.title')}>{text(detail.title)}</Descriptions.Item>
      <Descriptions.Item label={t('collection.authors')}>{authors}</Descriptions.Item>
      <Descriptions.Item label={t('library.publishDate')}>{text(detail.publish_date)}</Descriptions.Item>
      <Descriptions.Item label={t('library.publication')}>{text(detail.publication)}</Descriptions.Item>
      <Descriptions.Item label={t('library.publisher')}>{text(detail.publisher)}</Descriptions.Item>
      <Descriptions.Item label={t('library.doi')}>{text(metadata.DOI)}</Descriptions.Item>
      <Descriptions.Item label={t('library.source')}>
        {detail.source_origin === 'local_import' ? t('library.localImport') : t('library.remote')}
      </Descriptions.Item>
      <Descriptions.Item label={t('library.abstract')}>
        <Typography.Paragraph style={{ marginBottom: 0 }}>{text(metadata.abstract)}</Typography.Paragraph>
      </Descriptions.Item>
    </Descriptions>
  );
}

/** The detail of one item, local first for imported ids. */
function useItemDetail(itemId: string | null | undefined, accountId: string | null) {
  const dispatch = useAppDispatch();
  const [detail, setDetail] = useState<CollectionItemDetail | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    setDetail(null);
    setError(null);
    if (!itemId) return;
    let live = true;
    void dispatch(getItemDetail({ itemId, accountId, localFirst: isLocalEntityId(itemId) })).then((action) => {
      if (!live) return;
      if (getItemDetail.fulfilled.match(action)) setDetail(action.payload);
      else setError(action.payload ?? '');
    });
    return () => {
      live = false;
    };
  }, [itemId, accountId, dispatch]);
  return { detail, error };
}

const DetailBody = ({ detail, error }: { detail: CollectionItemDetail | null; error: string | null }) =>
  detail ? <MetadataBar detail={detail} /> : error ? <Typography.Text type="danger">{error}</Typography.Text> : <Spin />;

/** The details page of the route "/app/library/metadata/:fileId". */
export function H5FileMetadata() {
  const { t } = useTranslation();
  const { fileId } = useParams();
  const accountId = useAccountId();
  const state = useItemDetail(fileId, accountId);
  return (
    <section className="tsr-file-metadata">
      <Typography.Title level={4}>{t('library.metadata')}</Typography.Title>
      <DetailBody {...state} />
    </section>
  );
}

/** The same details beside the library table. */
export function ItemDetailDrawer({ itemId, accountId, onClose }: { itemId: string | null; accountId: string | null; onClose: () => void }) {
  const { t } = useTranslation();
  const state = useItemDetail(itemId, accountId);
  return (
    <Drawer open={!!itemId} width={480} title={t('library.metadata')} onClose={onClose} closeIcon={<span aria-label={t('library.close')}>×</span>}>
      <DetailBody {...state} />
    </Drawer>
  );
}
