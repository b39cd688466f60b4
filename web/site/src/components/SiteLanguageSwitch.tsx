'use client';
// The header's language switch: a menu of "English" and "中文" (the two side by side in a narrow
// window); a choice keeps the language and moves to the same page in that language.
import { GlobalOutlined } from '@ant-design/icons';
import { Button, Dropdown } from 'antd';
import { usePathname, useRouter } from 'next/navigation';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useNarrow } from '@tessarka/common/narrow';

import i18n from '../i18n';
import { languageFromPath, localeSwitchPath, rememberLanguage, type SiteLanguage } from '../lang/localeLanguage';

const LANGUAGES: { code: SiteLanguage; key: string }[] = [
  { code: 'en', key: 'common.english' },
  { code: 'zh', key: 'common.chinese' },
];

export function SiteLanguageSwitch() {
  const { t } = useTranslation();
  const pathname = usePathname() ?? '/';
  const router = useRouter();
  const narrow = useNarrow();
  const [open, setOpen] = useState(false);
  const current = languageFromPath(pathname, 'en');

  const choose = (lang: SiteLanguage) => {
    void i18n.changeLanguage(lang);
    rememberLanguage(lang);
    setOpen(false);
    router.push(localeSwitchPath(pathname, window.location.search, lang));
  };

  if (narrow) {
    return (
      <div className="site-language-inline" role="group" aria-label={t('site.menu.language')}>
        {LANGUAGES.map(({ code, key }) => (
          <Button key={code} type={code === current ? 'primary' : 'text'} size="small" onClick={() => choose(code)}>
            {t(key)}
          </Button>
        ))}
      </div>
    );
  }

  return (
    <Dropdown
      open={open}
      onOpenChange={setOpen}
      trigger={['click']}
      menu={{
        selectable: true,
        selectedKeys: [current],
        items: LANGUAGES.map(({ code, key }) => ({ key: code, label: t(key) })),
        onClick: ({ key }) => choose(key as SiteLanguage),
      }}
    >
      <Button type="text" icon={<GlobalOutlined />} aria-label={t('site.menu.language')} aria-haspopup="menu" aria-expanded={open}>
        {t(current === 'zh' ? 'common.chinese' : 'common.english')}
      </Button>
    </Dropdown>
  );
}
