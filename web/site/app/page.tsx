import { RootRedirect } from '@site/components/RootRedirect';

export default function Page() {
  return <RootRedirect />;
}
