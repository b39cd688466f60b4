// The header's language switch: stores the choice and also writes the cookie the site pages read.
import { CheckOutlined, TranslationOutlined } from '@ant-design/icons';
import { Tooltip } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useCloseOnOutsidePress } from '../../components/useCloseOnOutsidePress';
import { switchLanguage, type AppLanguage } from '../../i18n';
import { isNarrowWidth } from '@tessarka/common/narrow';

const LANGUAGES: { code: AppLanguage; key: string }[] = [
  { code: 'en', key: 'common.english' },
  { code: 'zh', key: 'common.chinese' },
];

function useNarrowQuery() {
  const query = '(max-width: 768px)';
  const read = () =>
    typeof window.matchMedia === 'function' ? window.matchMedia(query).matches : isNarrowWidth(window.innerWidth);
  const [narrow, setNarrow] = useState(read);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const list = window.matchMedia(query);
    const onChange = () => setNarrow(list.matches);
    list.addEventListener?.('change', onChange);
    return () => list.removeEventListener?.('change', onChange);
  }, []);
  return narrow;
}

export function chooseLanguage(code: AppLanguage) {
  return switchLanguage(code, { store: true, writeCookie: true });
}

export function LanguageSwitch({ variant = 'icon', forceDesktop = false }: { variant?: 'icon' | 'menuInline'; forceDesktop?: boolean }) {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const narrow = useNarrowQuery();
  const currentName = i18n.language === 'zh' ? t('common.chinese') : t('common.english');
  const accessibleName = i18n.exists('common.language') ? t('common.language') : 'language';

  useCloseOnOutsidePress(box, open, () => setOpen(false));

  const choose = (code: AppLanguage) => {
    void chooseLanguage(code);
    setOpen(false);
  };

  const menu = open && (
    <ul role="menu" className="language-switch__menu">
      {LANGUAGES.map(({ code, key }) => (
        <li key={code} role="menuitem" className={i18n.language === code ? 'is-active' : undefined} onClick={() => choose(code)}>
          {t(key)} {i18n.language === code && <CheckOutlined aria-hidden />}
        </li>
      ))}
    </ul>
  );

  if (variant === 'menuInline') {
    return (
      <div className="language-switch language-switch--inline" ref={box}>
        <button
          type="button"
          className="user-menu__entry"
          aria-label={accessibleName}
          onClick={() => {
            if (narrow || forceDesktop) void chooseLanguage(i18n.language === 'en' ? 'zh' : 'en');
            else setOpen((value) => !value);
          }}
        >
          <span>{t('common.language')}</span>
          <span>
            {currentName} ⇄
          </span>
        </button>
        {menu}
      </div>
    );
  }
  return (
    <div className="language-switch" ref={box}>
      <Tooltip title={currentName}>
        <button
          type="button"
          className="language-switch__button"
          aria-label={accessibleName}
          aria-haspopup="menu"
          aria-expanded={open}
          onClick={() => setOpen((value) => !value)}
        >
          <TranslationOutlined />
        </button>
      </Tooltip>
      {menu}
    </div>
  );
}

export default LanguageSwitch;
