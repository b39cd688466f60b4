// Reset and Re-Search under an edited task.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';

export interface BottomActionsProps {
  onReset: () => void;
  onReSearch: () => void;
  isResearchEnabled?: boolean;
  showResetButton?: boolean;
}

export function BottomActions({ onReset, onReSearch, isResearchEnabled = true, showResetButton = true }: BottomActionsProps) {
  const { t } = useTranslation();
  return (
    <div className="tsr-task-bottom">
      {showResetButton && <Button onClick={onReset}>{t('workflow.reset')}</Button>}
      <Button type="primary" disabled={!isResearchEnabled} onClick={onReSearch}>
        {t('workflow.reSearch')}
      </Button>
    </div>
  );
}
