import { LanguageProvider } from '@site/components/LanguageProvider';
import { LocaleSearchRedirect } from '@site/components/LocaleSearchRedirect';

export default function Page() {
  return (
    <LanguageProvider initialLanguage="en">
      <LocaleSearchRedirect lang="en" />
    </LanguageProvider>
  );
}
