import { LocaleSearchRedirect } from '@site/components/LocaleSearchRedirect';

export default function Page() {
  return <LocaleSearchRedirect lang="en" />;
}
