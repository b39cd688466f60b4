import { LocaleSearchRedirect } from '../../src/components/LocaleSearchRedirect';

export default function Page() {
  return <LocaleSearchRedirect lang="en" />;
}
