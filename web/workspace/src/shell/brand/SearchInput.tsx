// A growing one-row text area with a round search button.
import { SearchOutlined } from '@ant-design/icons';
import { forwardRef, useEffect, useImperativeHandle, useRef, useState, type ChangeEvent, type TextareaHTMLAttributes } from 'react';

export const Textarea = forwardRef<HTMLTextAreaElement, TextareaHTMLAttributes<HTMLTextAreaElement>>(function Textarea(props, ref) {
  const inner = useRef<HTMLTextAreaElement>(null);
  useImperativeHandle(ref, () => inner.current as HTMLTextAreaElement);
  const grow = () => {
    const element = inner.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${element.scrollHeight}px`;
  };
  useEffect(grow, []);
  return (
    <textarea
      {...props}
      ref={inner}
      onInput={(event) => {
        grow();
        props.onInput?.(event);
      }}
    />
  );
});

export interface SearchInputProps {
  value?: string;
  placeholder?: string;
  onChange?: (event: ChangeEvent<HTMLTextAreaElement>) => void;
  className?: string;
  onEnter?: (text: string) => void;
  onSend?: (text: string) => void;
  canDisable?: boolean;
}

export function SearchInput({ value, placeholder, onChange, className, onEnter, onSend, canDisable = true }: SearchInputProps) {
  const [text, setText] = useState((value ?? '').trim());
  const area = useRef<HTMLTextAreaElement>(null);
  const active = text !== '' || !canDisable;
  return (
    <div className={`search-input ${className ?? ''}`} onClick={() => area.current?.focus()}>
      <Textarea
        ref={area}
        rows={1}
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => {
          setText(event.target.value.trim());
          onChange?.(event);
        }}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey) return;
          if (canDisable && text === '') return;
          event.preventDefault();
          const trimmed = event.currentTarget.value.trim();
          if (trimmed) onEnter?.(trimmed);
        }}
      />
      <button
        type="button"
        className={`search-input__button${active ? ' is-active' : ''}`}
        aria-label={placeholder ?? 'search'}
        onClick={(event) => {
          event.stopPropagation();
          if (canDisable && text === '') return;
          onSend?.(text);
        }}
      >
        <SearchOutlined />
      </button>
    </div>
  );
}

export default SearchInput;
