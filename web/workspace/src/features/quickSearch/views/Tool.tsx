// The action row of one quick-search result: library, like, dislike, cite, cited by.
import '../quickSearch.css';
import {
  DislikeFilled,
  DislikeOutlined,
  FolderAddOutlined,
  FolderOutlined,
  FormatPainterOutlined,
  LikeFilled,
  LikeOutlined,
  LinkOutlined,
} from '@ant-design/icons';
import debounce from 'lodash/debounce';
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { quickMoveLibs } from '../../../entities/chat';
import { CiteModal } from '../../search/views/CiteModal';
import { UnLikeModal } from '../../search/views/UnLikeModal';
import { postQuickInteractionTrack, type TrackActionType } from '../../search/searchThunks';
import { sessionSelectors } from '../../../entities/session';
import { signInLogto, userSelectors } from '../../../entities/user';
import { LIBRARY_VALUES, VOTE_VALUES, quickSearchActions, vote as voteThunk, type QuickResult } from '../quickSearchSlice';

export interface ToolProps {
  data: QuickResult;
  idx: number;
  startLoadTime: number;
}

function ToolItem(props: { icon: ReactNode; label: string; active?: boolean; inert?: boolean; onClick?: () => void }) {
  const { icon, label, active, inert, onClick } = props;
  const className = ['tsr-tool-item', active ? 'is-active' : '', inert ? 'is-inert' : ''].join(' ');
  if (inert) {
    return (
      <span className={className}>
        <span aria-hidden>{icon}</span>
        <span>{label}</span>
      </span>
    );
  }
  return (
    <button type="button" className={className} aria-label={label} aria-pressed={active} onClick={onClick}>
      <span aria-hidden>{icon}</span>
      <span>{label}</span>
    </button>
  );
}

export function Tool({ data, idx, startLoadTime }: ToolProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const sessionId = useAppSelector(sessionSelectors.currentSessionId) ?? '';
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const [confirming, setConfirming] = useState(false);
  const [citing, setCiting] = useState(false);
  const serpId = String(data.result_id ?? '');
  const currentVote = data.tsr_metadata?.vote ?? VOTE_VALUES.NEUTRAL;
  const inLibrary = data.tsr_metadata?.in_library === LIBRARY_VALUES.IN;
  const shared = pathname.startsWith('/app/shared');

  const track = (action_type: TrackActionType) =>
    void dispatch(postQuickInteractionTrack({ uuid, item: data, action_type, idx, start: startLoadTime, path: pathname }));

  useEffect(() => {
    const onMoved = debounce((payload: { metadata?: Record<string, unknown> }) => {
      const meta = payload?.metadata ?? {};
      if (meta.serp_id !== serpId || meta.moveType !== 'quick' || meta.uuid !== sessionId) return;
      const record = { session_id: sessionId, serp_id: serpId, vote: LIBRARY_VALUES.IN, attr: 'in_library' };
      dispatch(quickSearchActions.setQuickMoveLibs(record));
      void dispatch(quickMoveLibs(record));
    }, 100);
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.moveLibsSuccess, onMoved);
    return () => {
      subscription.unsubscribe();
      onMoved.cancel();
    };
  }, [dispatch, serpId, sessionId]);

  const addToLibrary = () => {
    if (!signedIn) {
      signInLogto();
      return;
    }
    if (inLibrary) return;
    const resource = data.resources?.[0];
    const isPdf = resource?.file_format === 'PDF';
    getGlobalEventBus().emit(EVENT_BUS_KEY.openMoveLibsModal, {
      type: isPdf ? 'url' : 'text',
      title: data.title,
      url: isPdf ? resource?.link : null,
      content: isPdf ? null : data.snippet,
      metadata: {
        ...data,
        uuid: sessionId,
        moveType: 'quick',
        serp_id: data.result_id,
        ...(isPdf ? { pdf_url: resource?.link } : {}),
      },
      source: 'quick_search',
    });
    track('save_to_library');
  };

  // Applied at once; a vote the service refuses goes back to what it was.
  const sendVote = (next: number) => {
    const record = { session_id: sessionId, serp_id: serpId, vote: next, attr: 'vote' as const };
    dispatch(quickSearchActions.setVoted(record));
    track(next === VOTE_VALUES.LIKE ? 'click_like' : 'click_unlike');
    dispatch(voteThunk(record))
      .unwrap()
      .catch(() => dispatch(quickSearchActions.setVoted({ ...record, vote: currentVote })));
  };

  const like = () => sendVote(currentVote === VOTE_VALUES.LIKE ? VOTE_VALUES.NEUTRAL : VOTE_VALUES.LIKE);
  const dislike = () => {
    if (currentVote === VOTE_VALUES.DISLIKE) sendVote(VOTE_VALUES.NEUTRAL);
    else setConfirming(true);
  };

  const cite = () => {
    setCiting(true);
    track('export_citation');
  };

  return (
    <div className="tsr-tool">
      <ToolItem
        icon={inLibrary ? <FolderOutlined /> : <FolderAddOutlined />}
        label={t(inLibrary ? 'search.searchTool.inLibrary' : 'search.searchTool.addToLibrary')}
        active={inLibrary}
        onClick={addToLibrary}
      />
      {!shared && (
        <>
          <ToolItem
            icon={currentVote === VOTE_VALUES.LIKE ? <LikeFilled /> : <LikeOutlined />}
            label={t('search.searchTool.like')}
            active={currentVote === VOTE_VALUES.LIKE}
            onClick={like}
          />
          <ToolItem
            icon={currentVote === VOTE_VALUES.DISLIKE ? <DislikeFilled /> : <DislikeOutlined />}
            label={t('search.searchTool.dislike')}
            active={currentVote === VOTE_VALUES.DISLIKE}
            onClick={dislike}
          />
        </>
      )}
      <ToolItem icon={<FormatPainterOutlined />} label={t('search.searchTool.cite')} onClick={cite} />
      <ToolItem
        icon={<LinkOutlined />}
        label={t('search.searchTool.citedBy', { count: data.inline_links?.cited_by?.total ?? 0 })}
        inert
      />
      <UnLikeModal
        open={confirming}
        onCancel={() => setConfirming(false)}
        onOk={() => {
          setConfirming(false);
          sendVote(VOTE_VALUES.DISLIKE);
        }}
      />
      <CiteModal
        open={citing}
        paper={citing ? { paperId: data.result_id, source: 'GoogleScholar', title: data.title } : null}
        onClose={() => setCiting(false)}
      />
    </div>
  );
}
