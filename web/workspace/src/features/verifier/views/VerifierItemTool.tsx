// A verified paper's actions: add to library, like, dislike, cite, cited-by.
import { DislikeFilled, DislikeOutlined, FolderAddOutlined, LikeFilled, LikeOutlined, SnippetsOutlined } from '@ant-design/icons';
import { Button, message } from 'antd';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { isHttpAddress } from '../../../utils/url';
import { throttle } from '../../../utils/throttle';
import {
  chatActions,
  chatSelectors,
  deepMoveLibs,
  messageVote,
  type SearchStreamEvent,
} from '../../../entities/chat';
import { sessionSelectors } from '../../../entities/session';
import { postDeepInteractionTrack, type TrackActionType } from '../../search/searchThunks';
import { CiteModal } from '../../search/views/CiteModal';
import { UnLikeModal } from '../../search/views/UnLikeModal';
import { signInLogto, userSelectors } from '../../../entities/user';
import { paperAddress } from './paperAddress';

type Rec = Record<string, unknown>;

export interface VerifierItemToolProps {
  end: SearchStreamEvent;
  idx: number;
  startLoadTime: number;
}

export function VerifierItemTool({ end, idx, startLoadTime }: VerifierItemToolProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId) ?? '';
  const lastRoot = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const [citeOpen, setCiteOpen] = useState(false);
  const [unlikeOpen, setUnlikeOpen] = useState(false);
  const paper = (end.data?.metadata ?? {}) as Rec;
  const rootId = String(lastRoot?.run_id ?? '');
  const runId = String(end.run_id ?? '');
  const vote = Number(end.vote ?? 0);
  const shared = pathname.startsWith('/app/shared');
  const title = String(end.data?.action ?? '');

  const track = (action: string) =>
    void dispatch(postDeepInteractionTrack({ end, idx, start: startLoadTime, path: pathname, action_type: action as TrackActionType }));

  const sendVote = (next: number) => {
    const previous = vote;
    const record = { root_id: rootId, run_id: runId, vote: next, session_id: sessionId };
    dispatch(chatActions.setVoted(record));
    // A vote the service refuses returns to what it was, so the icon never claims a vote that is not kept.
    dispatch(messageVote({ ...record, event_id: end.event_id ?? -1 }))
      .unwrap()
      .catch(() => dispatch(chatActions.setVoted({ ...record, vote: previous })));
    track(next === 1 ? 'click_like' : 'click_unlike');
  };

  // The library's move dialog reports success through the bus; mark the paper once per burst.
  const onMoved = useMemo(
    () =>
      throttle(
        (detail: Rec) => {
          const meta = (detail?.metadata ?? detail) as Rec;
          if (String(meta?.run_id ?? '') !== runId || meta?.moveType !== 'deep' || String(meta?.uuid ?? '') !== sessionId) return;
          const root = String(meta.root_id ?? rootId);
          dispatch(chatActions.setDeepMoveLibs({ root_id: root, run_id: runId, vote: 1, session_id: sessionId }));
          // The library mark is its own field on the service (attr "in_library"), never a like.
          void dispatch(deepMoveLibs({ root_id: root, run_id: runId, session_id: sessionId, event_id: end.event_id ?? -1 }));
        },
        100,
        { leading: false, trailing: true },
      ),
    [dispatch, end.event_id, rootId, runId, sessionId],
  );
  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.moveLibsSuccess, onMoved as (p: unknown) => void);
    return () => {
      onMoved.cancel();
      subscription.unsubscribe();
    };
  }, [onMoved]);

  const addToLibrary = () => {
    if (!registered) {
      void signInLogto();
      return;
    }
    const pdf = typeof paper.pdf_url === 'string' && paper.pdf_url ? paper.pdf_url : undefined;
    getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, {
      type: pdf ? 'url' : 'text',
      title,
      url: pdf,
      content: pdf ? null : end.data?.content,
      metadata: { ...paper, root_id: rootId, run_id: runId, event_id: end.event_id ?? -1, vote: 1, uuid: sessionId, moveType: 'deep' },
      source: 'search',
      // The dialog itself confirms a paper added without a PDF address; this confirms the others.
      onSuccess: () => {
        if (pdf) void message.success(t('library.addLibrarySuccess'));
      },
    });
    track('save_to_library');
  };

  const fromGoogle = String(paper.source ?? '').toLowerCase().includes('google');
  const citedBy = () => {
    const outside = [paper.source_url, paper.url].find(isHttpAddress) as string | undefined;
    if (fromGoogle) {
      if (outside) window.open(outside, '_blank', 'noopener');
      return;
    }
    window.open(`${paperAddress(end, rootId, i18n.language)}#citation`, '_blank', 'noopener');
  };

  return (
    <div className="tsr-verifier-tool">
      <Button size="small" type="text" icon={<FolderAddOutlined />} onClick={addToLibrary}>
        {Number(end.in_library ?? 0) === 1 ? t('search.searchTool.inLibrary') : t('search.searchTool.addToLibrary')}
      </Button>
      {!shared && (
        <>
          <Button
            size="small"
            type="text"
            aria-label={t('search.searchTool.like')}
            aria-pressed={vote === 1}
            icon={vote === 1 ? <LikeFilled /> : <LikeOutlined />}
            onClick={() => sendVote(vote === 1 ? 0 : 1)}
          />
          <Button
            size="small"
            type="text"
            aria-label={t('search.searchTool.dislike')}
            aria-pressed={vote === -1}
            icon={vote === -1 ? <DislikeFilled /> : <DislikeOutlined />}
            onClick={() => (vote === -1 ? sendVote(0) : setUnlikeOpen(true))}
          />
        </>
      )}
      <Button
        size="small"
        type="text"
        icon={<SnippetsOutlined />}
        onClick={() => {
          setCiteOpen(true);
          track('export_citation');
        }}
      >
        {t('search.searchTool.cite')}
      </Button>
      <Button size="small" type="link" onClick={citedBy}>
        {t('search.searchTool.citedBy', { count: Number(paper.citations ?? 0) })}
      </Button>
      <UnLikeModal
        open={unlikeOpen}
        onCancel={() => setUnlikeOpen(false)}
        onOk={() => {
          setUnlikeOpen(false);
          sendVote(-1);
        }}
      />
      <CiteModal
        open={citeOpen}
        cites={Array.isArray(paper.cites) ? (paper.cites as never) : null}
        paperId={paper.id === undefined ? undefined : String(paper.id)}
        source={paper.source === undefined ? undefined : String(paper.source)}
        title={title}
        onCancel={() => setCiteOpen(false)}
      />
    </div>
  );
}
