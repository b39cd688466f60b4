// The institution page's one-row search box.
import { SearchOutlined } from '@ant-design/icons';
import { Input, type InputRef } from 'antd';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

export interface SearchInputProps {
  value?: string;
  placeholder?: string;
  onChange?: (text: string) => void;
  className?: string;
  onEnter?: (text: string) => void;
  onSend?: (text: string) => void;
  canDisable?: boolean;
}

export function SearchInput({ value = '', placeholder, onChange, className, onEnter, onSend, canDisable = true }: SearchInputProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(value.trim());
  const [raw, setRaw] = useState(value);
  const box = useRef<InputRef>(null);
  const active = text !== '' || !canDisable;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.shiftKey) return;
    event.preventDefault();
    if (text) onEnter?.(text);
  };

  return (
    <div className={['tsr-search-input', className ?? ''].join(' ')} onClick={() => box.current?.focus()}>
      <Input
        ref={box}
        value={raw}
        placeholder={placeholder}
        aria-label={t('search.searchBox')}
        variant="borderless"
        onChange={(event) => {
          setRaw(event.target.value);
          setText(event.target.value.trim());
          onChange?.(event.target.value);
        }}
        onKeyDown={onKeyDown}
      />
      <button
        type="button"
        className={['tsr-search-input-send', active ? 'is-active' : ''].join(' ')}
        aria-label={t('search.send')}
        onClick={() => {
          if (canDisable && !text) return;
          onSend?.(text);
        }}
      >
        <SearchOutlined />
      </button>
    </div>
  );
}
