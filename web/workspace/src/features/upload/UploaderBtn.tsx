// Uploads the PDF of an item imported into the local store, as an attachment of its service copy.
import { CloudUploadOutlined } from '@ant-design/icons';
import { App as AntApp, Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { HoverTooltip } from '../../components/HoverTooltip';
import { useAppDispatch } from '../../store/hooks';
import { buildLocalImportUploadFile } from '../../entities/localLibrary';
import type { CollectionItem } from '../../entities/localLibrary';
import { useAccountId } from '../../entities/user';
import { useUploads } from './UploadProvider';

export function UploaderBtn({ row }: { row: CollectionItem }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const accountId = useAccountId();
  const { libraryId } = useParams();
  const { addFiles } = useUploads();
  if (row.source_origin !== 'local_import' || !accountId) return null;
  const upload = async () => {
    try {
      const entry = await buildLocalImportUploadFile({ accountId, dispatch, item: row });
      addFiles([entry.originFileObj], { libraryId, parentItemId: String(row.id) });
    } catch (error) {
      // The reason in plain words; the developer's text of what failed goes to the log.
      console.error('[upload] not added', row.id, error);
      message.warning(`${t('upload.notAdded', { name: String(row.title ?? '') })} ${t('upload.why.local')}`);
    }
  };
  return (
    <HoverTooltip title={t('collection.upload')}>
      <Button type="text" size="small" aria-label={t('collection.upload')} icon={<CloudUploadOutlined />} onClick={() => void upload()} />
    </HoverTooltip>
  );
}
