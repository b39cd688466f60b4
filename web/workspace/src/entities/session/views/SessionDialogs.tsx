// The rename, delete and clear-all dialogs of the session lists: their code loads when one of them
// is first asked for.
import { lazyBusDialogs } from '../../../components/LazyBusDialogs';
import { EVENT_BUS_KEY } from '../../../lib/eventBus';

export const SessionDialogs = lazyBusDialogs(
  [EVENT_BUS_KEY.editSession, EVENT_BUS_KEY.deleteSession, EVENT_BUS_KEY.clearAllSessions],
  () =>
    Promise.all([import('./RenameSessionModal'), import('./DelSessionModal'), import('./ClearAllModal')]).then(
      ([{ RenameSessionModal }, { DelSessionModal }, { ClearAllModal }]) =>
        function Dialogs() {
          return (
            <>
              <RenameSessionModal />
              <DelSessionModal />
              <ClearAllModal />
            </>
          );
        },
    ),
);
