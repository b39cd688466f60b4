// The signed-out sidebar's language picker. It stores the choice but sets no cookie.
import { DownOutlined, GlobalOutlined } from '@ant-design/icons';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useCloseOnOutsidePress } from '../../components/useCloseOnOutsidePress';
import { switchLanguage, type AppLanguage } from '../../i18n';

export const LANGUAGE_OPTIONS: { code: AppLanguage; label: string }[] = [
  { code: 'en', label: 'EN' },
  { code: 'zh', label: 'CN' },
];

export function LanguageSelect({ collapsed }: { collapsed: boolean }) {
  const { i18n, t } = useTranslation();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const current = LANGUAGE_OPTIONS.find((option) => option.code === i18n.language) ?? LANGUAGE_OPTIONS[0];

  useCloseOnOutsidePress(box, open, () => setOpen(false));

  if (collapsed) return null;
  return (
    <div className="language-select" ref={box}>
      <button
        type="button"
        className="language-select__trigger"
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={t('common.language')}
        onClick={() => setOpen((value) => !value)}
      >
        <GlobalOutlined /> <span>{current.label}</span>{' '}
        <DownOutlined style={{ transform: open ? 'rotate(180deg)' : undefined, transition: 'transform 0.2s' }} />
      </button>
      {open && (
        <ul role="listbox" className="language-select__list">
          {LANGUAGE_OPTIONS.map((option) => (
            <li
              key={option.code}
              role="option"
              aria-selected={option.code === current.code}
              className={option.code === current.code ? 'is-active' : undefined}
              onClick={() => {
                void switchLanguage(option.code, { store: true, writeCookie: false });
                setOpen(false);
              }}
            >
              {option.label}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
