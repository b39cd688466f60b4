// An item's details in a drawer: the service's detail, or the local one for imported items.
import { ArrowLeftOutlined, FilePdfOutlined } from '@ant-design/icons';
import { Button, Descriptions, Drawer, List, Spin, Typography } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import {
  type CollectionItem,
  type CollectionItemDetail,
  getItemDetail,
  isLocalEntityId,
} from '../../../entities/localLibrary';
import { useAccountId } from '../../../entities/user';
import { failureText, type Failure } from '../../../lib/failure';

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
  const [error, setError] = useState<Failure | null>(null);

  useEffect(() => {
    setDetail(null);
    setError(null);
    if (!itemId) return;
    let live = true;
    void dispatch(getItemDetail({ itemId, accountId, localFirst: isLocalEntityId(itemId) })).then((action) => {
      if (!live) return;
      if (getItemDetail.fulfilled.match(action)) setDetail(action.payload);
      else setError(action.payload ?? null);
    });
    return () => {
      live = false;
    };
  }, [itemId, accountId, dispatch]);
  return { detail, error };
}

function DetailBody({ detail, error }: { detail: CollectionItemDetail | null; error: Failure | null }) {
  const { t } = useTranslation();
  if (detail) return <MetadataBar detail={detail} />;
  return error ? <Typography.Text type="danger">{failureText(t, error)}</Typography.Text> : <Spin />;
}

/** The row of an id in the tree handed over by the narrow list, at any depth. */
export function findInTree(rows: unknown, id: string): CollectionItem | null {
  if (!Array.isArray(rows)) return null;
  for (const row of rows as CollectionItem[]) {
    if (String(row?.id) === id) return row;
    const below = findInTree(row?.children, id);
    if (below) return below;
  }
  return null;
}

/**
 * The narrow list's rows, kept while this page is up: it marks itself their owner when it mounts,
 * and when it goes it removes them with the mark, after the current turn, unless a newer page has
 * taken them over meanwhile.
 */
function useHandedOverRows(): unknown {
  const dispatch = useAppDispatch();
  const [rows] = useState(() => StorageTTL.get(STORAGE_KEYS.FILE_METADATA));
  useEffect(() => {
    const mark = `${Date.now()}_${Math.random().toString(36).slice(2)}`;
    dispatch(storedKeyActions.fileListClaimed(mark));
    return () => {
      window.setTimeout(() => dispatch(storedKeyActions.fileListReleased(mark)), 0);
    };
  }, [dispatch]);
  return rows;
}

/** The details page of the route "/app/library/metadata/:fileId". */
export function NarrowFileMetadata() {
  const { t } = useTranslation();
  const { fileId = '' } = useParams();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const accountId = useAccountId();
  const state = useItemDetail(fileId, accountId);
  const row = findInTree(useHandedOverRows(), fileId);
  const attachments = (row?.children ?? []).filter((child) => child.item_type === 'attachment');
  return (
    <section className="tsr-file-metadata">
      <Button type="text" icon={<ArrowLeftOutlined />} onClick={() => navigate(-1)}>
        {t('library.backToLibrary')}
      </Button>
      <Typography.Title level={4}>{row?.title ? String(row.title) : t('library.metadata')}</Typography.Title>
      <DetailBody {...state} />
      {attachments.length > 0 ? (
        <List<CollectionItem>
          header={t('library.attachments')}
          dataSource={attachments}
          renderItem={(child) => (
            <List.Item>
              <Button
                type="link"
                icon={<FilePdfOutlined />}
                onClick={() =>
                  navigate(`/app/library/files/${encodeURIComponent(String(child.id))}?f=${encodeURIComponent(pathname)}`)
                }
              >
                {String(child.title ?? '')}
              </Button>
            </List.Item>
          )}
        />
      ) : null}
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
