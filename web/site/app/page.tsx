import { RootRedirect } from '../src/components/RootRedirect';

export default function Page() {
  return <RootRedirect />;
}
