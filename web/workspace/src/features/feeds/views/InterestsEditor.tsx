// Up to five research interests, saved as they are typed, and the Save step of the feeds set-up.
import { CheckOutlined, DeleteOutlined, EditOutlined, PlusOutlined } from '@ant-design/icons';
import { Button, Input, type InputRef } from 'antd';
import posthog from 'posthog-js';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { feedsSelectors } from '../feedsSelectors';
import { feedsActions, fetchFeedUserRss, setInterestsAndUpdateCount } from '../feedsSlice';
import { limitInterests, useInterestRows } from '../hooks/useInterestRows';

export const SAVE_STEP_DELAY = 300;

export function InterestsEditor() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const stored = useAppSelector(feedsSelectors.selectInterests);
  const loading = useAppSelector(feedsSelectors.selectFeedsLoading);
  const sourceIds = useAppSelector(feedsSelectors.selectSelectedSourceIds);
  const editor = useInterestRows(stored, (interests) => {
    void dispatch(setInterestsAndUpdateCount({ interests }));
  });
  const inputs = useRef(new Map<number, InputRef>());
  const composing = useRef(false);

  useEffect(() => {
    if (editor.focusId === null) return;
    const input = inputs.current.get(editor.focusId)?.input;
    if (!input) return;
    input.focus();
    input.setSelectionRange(input.value.length, input.value.length);
  }, [editor.focusId, editor.rows]);

  const hasSources = sourceIds.length > 0;
  const hasInterests = editor.interests.length > 0;
  let message: string | null = null;
  if (!hasSources && !hasInterests) message = t('feeds.needBoth');
  else if (!hasInterests) message = t('feeds.needInterest');
  else if (!hasSources) message = t('feeds.needSource');

  const onSave = () => {
    posthog.capture('feed_interest_inputed', { Interest_num: editor.interests.length });
    posthog.capture('feed_source_selected', { source_num: sourceIds.length, source_names: sourceIds });
    dispatch(feedsActions.resetVerifyInfo());
    if (!hasSources || !hasInterests) return;
    const interests = editor.interests;
    setTimeout(() => void dispatch(fetchFeedUserRss()), SAVE_STEP_DELAY);
    setTimeout(() => {
      dispatch(feedsActions.setInterestsLocal(interests));
      navigate('/app/ai-feeds');
    }, SAVE_STEP_DELAY);
  };

  return (
    <section className="tsr-interests-editor">
      {editor.rows.map((row, index) => (
        <div className="tsr-interest-row" key={row.id}>
          <label htmlFor={`interest-${row.id}`}>{t('feeds.interestLabel', { n: index + 1 })}</label>
          <Input
            id={`interest-${row.id}`}
            ref={(input) => {
              if (input) inputs.current.set(row.id, input);
              else inputs.current.delete(row.id);
            }}
            value={row.text}
            disabled={row.confirmed}
            placeholder={t('feeds.interestPlaceholder')}
            onCompositionStart={() => {
              composing.current = true;
            }}
            onCompositionEnd={() => {
              composing.current = false;
              editor.compositionEnd();
            }}
            onChange={(event) => editor.change(row.id, event.target.value, composing.current)}
            onPressEnter={() => editor.confirm(row.id)}
            suffix={
              row.confirmed && row.text.trim() ? (
                <span className="tsr-interest-actions">
                  <Button type="text" size="small" icon={<EditOutlined />} aria-label={t('feeds.editInterest')} onClick={() => editor.edit(row.id)} />
                  <Button type="text" size="small" icon={<DeleteOutlined />} aria-label={t('feeds.deleteInterest')} onClick={() => editor.remove(row.id)} />
                </span>
              ) : (
                <Button type="text" size="small" icon={<CheckOutlined />} aria-label={t('feeds.confirmInterest')} onClick={() => editor.confirm(row.id)} />
              )
            }
          />
        </div>
      ))}
      <Button icon={<PlusOutlined />} aria-label={t('feeds.addInterest')} disabled={!editor.canAdd} onClick={editor.add} />
      {editor.filledCount >= limitInterests && <p className="tsr-interest-limit">{t('feeds.maxInterests')}</p>}
      {message && <p className="tsr-feeds-message">{message}</p>}
      <Button type="primary" disabled={loading || !hasSources || !hasInterests} onClick={onSave}>
        {loading ? t('feeds.processing') : t('feeds.save')}
      </Button>
    </section>
  );
}
