// The round send/search button of the search boxes.
import { ArrowUpOutlined, LoadingOutlined, SearchOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';

import { keepTypingFocus } from '../../../utils/typing';

export interface SearchButtonProps {
  loading?: boolean;
  disabled?: boolean;
  onClick?: () => void;
  className?: string;
  iconType?: 'send' | 'search';
  large?: boolean;
}

export function SearchButton({ loading, disabled, onClick, className, iconType = 'send', large }: SearchButtonProps) {
  const { t } = useTranslation();
  const Icon = iconType === 'search' ? SearchOutlined : ArrowUpOutlined;
  const inactive = !!disabled;
  const activate = () => {
    if (!inactive && !loading) onClick?.();
  };
  return (
    <div
      role="button"
      tabIndex={inactive ? -1 : 0}
      aria-disabled={inactive}
      aria-label={t('search.send')}
      className={['tsr-search-button', large ? 'is-large' : '', inactive ? 'is-disabled' : '', className ?? ''].join(' ')}
      onMouseDown={keepTypingFocus}
      onClick={activate}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          activate();
        }
      }}
    >
      {loading ? <LoadingOutlined /> : <Icon />}
    </div>
  );
}
