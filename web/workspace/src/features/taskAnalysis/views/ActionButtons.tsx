// Edit and delete of one query or criterion.
import { DeleteOutlined, EditOutlined } from '@ant-design/icons';
import { Button, Tooltip } from 'antd';
import { useTranslation } from 'react-i18next';

export interface ActionButtonsProps {
  onEdit: () => void;
  onDelete: () => void;
  deleteDisabled?: boolean;
  deleteDisabledTitle?: string;
}

export function ActionButtons({ onEdit, onDelete, deleteDisabled, deleteDisabledTitle }: ActionButtonsProps) {
  const { t } = useTranslation();
  return (
    <span className="tsr-task-actions">
      <Button type="text" size="small" icon={<EditOutlined />} aria-label={t('workflow.edit')} onClick={onEdit} />
      <Tooltip title={deleteDisabled ? deleteDisabledTitle : undefined}>
        <Button
          type="text"
          size="small"
          icon={<DeleteOutlined />}
          aria-label={t('workflow.delete')}
          disabled={deleteDisabled}
          onClick={onDelete}
        />
      </Tooltip>
    </span>
  );
}
