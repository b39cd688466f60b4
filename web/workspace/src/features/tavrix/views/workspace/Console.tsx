// The terminal output of the run, one line per log line, kept scrolled to the end.
import { Button } from 'antd';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

export function Console({ lines, error, stopped, onRetry }: { lines: string[]; error: string | null; stopped?: boolean; onRetry: () => void }) {
  const { t } = useTranslation();
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [lines]);
  return (
    <section className="tsr-console" aria-label={t('tavrix.console.title', { count: lines.length })}>
      <h3>{t('tavrix.console.title', { count: lines.length })}</h3>
      {error ? (
        <p role="alert">
          {t('tavrix.console.failed')} <Button onClick={onRetry}>{t('tavrix.console.retry')}</Button>
        </p>
      ) : (
        <pre className="tsr-console-lines">
          {lines.map((line, index) => (
            <div key={index} className="tsr-console-info">
              {line}
            </div>
          ))}
          <div ref={end} />
        </pre>
      )}
      {!error && stopped && (
        <p role="status" className="tsr-console-stopped">
          {t('tavrix.console.stopped')} <Button onClick={onRetry}>{t('tavrix.console.retry')}</Button>
        </p>
      )}
    </section>
  );
}
