import { WebSideBar } from './WebSideBar';

export function SideBar(props: { className?: string }) {
  return <WebSideBar {...props} />;
}

export default SideBar;
