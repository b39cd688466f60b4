// The drawer's recent sessions. Long lists are windowed so opening the drawer with thousands of
// sessions paints only the visible rows; each row is memoised so choosing one re-renders two rows.
import { useVirtualizer } from '@tanstack/react-virtual';
import { memo, useCallback, useRef } from 'react';

import { TruncatedLine } from '../../components/TruncatedLine';
import { processSessionTitle } from '../../utils/text';

export interface RecentSession {
  uuid: string;
  title?: string;
  name?: string;
}

const WINDOWED_FROM = 60;
const ROW_HEIGHT = 40;

/** Rows of the list: sessions whose title carries "unnamedConversation" are left out. */
export const listedSessions = (sessions: RecentSession[] | null | undefined): RecentSession[] =>
  (sessions ?? []).filter((s) => !(typeof s.title === 'string' && s.title.includes('unnamedConversation')));

export function recentSessionLabel(session: RecentSession, chatPage: boolean): string {
  return chatPage ? processSessionTitle(session.name || session.title, 'chat') : processSessionTitle(session.title, 'search');
}

interface RowProps {
  uuid: string;
  label: string;
  current: boolean;
  onSelect: (uuid: string) => void;
  style?: React.CSSProperties;
}

const SessionRow = memo(function SessionRow({ uuid, label, current, onSelect, style }: RowProps) {
  return (
    <div
      role="button"
      tabIndex={0}
      data-session-row={uuid}
      className={`mobile-drawer-row${current ? ' is-current' : ''}`}
      style={style}
      onClick={() => onSelect(uuid)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onSelect(uuid);
      }}
    >
      <TruncatedLine title={label}>{label}</TruncatedLine>
    </div>
  );
});

interface ListProps {
  sessions: RecentSession[];
  currentId: string | null;
  chatPage: boolean;
  onSelect: (uuid: string) => void;
}

function WindowedList({ sessions, currentId, chatPage, onSelect }: ListProps) {
  const parent = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: sessions.length,
    getScrollElement: () => parent.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 8,
    initialRect: { width: 240, height: 600 },
  });
  return (
    <div ref={parent} className="mobile-drawer-sessions" style={{ flex: 1, overflowY: 'auto' }}>
      <div style={{ height: virtualizer.getTotalSize(), position: 'relative' }}>
        {virtualizer.getVirtualItems().map((item) => {
          const session = sessions[item.index];
          return (
            <SessionRow
              key={session.uuid}
              uuid={session.uuid}
              label={recentSessionLabel(session, chatPage)}
              current={session.uuid === currentId}
              onSelect={onSelect}
              style={{ position: 'absolute', top: 0, left: 0, right: 0, height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
            />
          );
        })}
      </div>
    </div>
  );
}

export function RecentSessionList(props: ListProps) {
  const { onSelect } = props;
  const select = useCallback((uuid: string) => onSelect(uuid), [onSelect]);
  if (props.sessions.length >= WINDOWED_FROM) return <WindowedList {...props} onSelect={select} />;
  return (
    <div className="mobile-drawer-sessions" style={{ flex: 1, overflowY: 'auto' }}>
      {props.sessions.map((session) => (
        <SessionRow
          key={session.uuid}
          uuid={session.uuid}
          label={recentSessionLabel(session, props.chatPage)}
          current={session.uuid === props.currentId}
          onSelect={select}
        />
      ))}
    </div>
  );
}
