// Keeps a crash in one screen from blanking the window: the layout around it (the sidebar) stays,
// and the screen's place says what happened and offers Reload. Moving to another address clears it.
import { Button } from 'antd';
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

function CrashNotice() {
  const { t } = useTranslation();
  return (
    <div role="alert" className="tsr-route-crash" data-load-state="crashed">
      <p>{t('errors.pageCrashed')}</p>
      <Button type="primary" onClick={() => window.location.reload()}>
        {t('errors.reload')}
      </Button>
    </div>
  );
}

class Boundary extends Component<{ children: ReactNode; resetKey: string }, { failed: boolean }> {
  state = { failed: false };

  componentDidUpdate(previous: { resetKey: string }) {
    // A new address gets a fresh try; the tree itself is kept (no remount of a layout).
    if (this.state.failed && previous.resetKey !== this.props.resetKey) this.setState({ failed: false });
  }

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo) {
    console.error('Route render error:', error, info.componentStack);
  }

  render() {
    return this.state.failed ? <CrashNotice /> : this.props.children;
  }
}

export function RouteErrorBoundary({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  return <Boundary resetKey={pathname}>{children}</Boundary>;
}
