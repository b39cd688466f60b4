import { LanguageProvider } from '../../src/components/LanguageProvider';
import { LocaleSearchRedirect } from '../../src/components/LocaleSearchRedirect';

export default function Page() {
  return (
    <LanguageProvider initialLanguage="en">
      <LocaleSearchRedirect lang="en" />
    </LanguageProvider>
  );
}
