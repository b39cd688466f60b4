// The experiment's four phases and the terminal console.
import { useTranslation } from 'react-i18next';

import { PHASES, type Phases } from '../../tavrixLogic';
import { Console } from './Console';

export function RightSidebar({ phases, terminalLogs, terminalLogsError, terminalLogsStopped, onRetryTerminal }: {
  phases: Phases;
  terminalLogs: string[];
  terminalLogsError: string | null;
  terminalLogsStopped?: boolean;
  onRetryTerminal: () => void;
}) {
  const { t } = useTranslation();
  const completed = phases.filter((phase) => phase === 'completed').length;
  return (
    <aside className="tsr-tavrix-right">
      <section aria-labelledby="tsr-flow-title">
        <h3 id="tsr-flow-title">
          {t('tavrix.flow.title')} <span>{`${completed} / 4`}</span>
        </h3>
        <ol className="tsr-flow">
          {PHASES.map((phase, index) => (
            <li key={phase} data-phase={phase} data-state={phases[index]}>
              {t(`tavrix.flow.${phase}`)}
            </li>
          ))}
        </ol>
      </section>
      <Console lines={terminalLogs} error={terminalLogsError} stopped={terminalLogsStopped} onRetry={onRetryTerminal} />
    </aside>
  );
}
