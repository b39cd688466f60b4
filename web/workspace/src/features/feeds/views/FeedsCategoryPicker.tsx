// The source catalogue as groups, subject tabs and chips; a chip click saves the whole selection.
import { Button, Tabs, Tag } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { feedsSelectors } from '../feedsSelectors';
import { feedsActions, fetchFeedUserRss, setSubscriptionAndUpdateCount, type CategoryNode } from '../feedsSlice';

const chipId = (node: CategoryNode) => node.data?.id ?? -1;

function Chips({ nodes, selected, onToggle }: { nodes: CategoryNode[]; selected: Array<number | string>; onToggle: (id: number | string) => void }) {
  return (
    <div className="tsr-feeds-chips">
      {nodes
        .filter((node) => node.data)
        .map((node) => {
          const id = chipId(node);
          const active = selected.includes(id);
          return (
            <Tag.CheckableTag key={String(id)} checked={active} onChange={() => onToggle(id)}>
              {node.name}
            </Tag.CheckableTag>
          );
        })}
    </div>
  );
}

function Panel({ node, open: initiallyOpen, selected, onToggle }: { node: CategoryNode; open: boolean; selected: Array<number | string>; onToggle: (id: number | string) => void }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <div className="tsr-feeds-panel">
      <button type="button" className="tsr-feeds-panel-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span aria-hidden="true">{open ? '▾' : '▸'}</span> {node.name}
      </button>
      {open && <Chips nodes={node.children ?? []} selected={selected} onToggle={onToggle} />}
    </div>
  );
}

export function FeedsCategoryPicker() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const tree = useAppSelector(feedsSelectors.selectCategoryTree);
  const loading = useAppSelector(feedsSelectors.selectFeedsLoading);
  const selected = useAppSelector(feedsSelectors.selectSelectedSourceIds);
  const groups = tree?.children ?? [];
  const [groupIndex, setGroupIndex] = useState(0);
  const [subjectIndex, setSubjectIndex] = useState(0);

  if (!tree && loading) return <p className="tsr-feeds-loading">{t('feeds.loadingCategories')}</p>;

  const toggle = async (id: number | string) => {
    const next = selected.includes(id) ? selected.filter((value) => value !== id) : [...selected, id];
    dispatch(feedsActions.toggleSourceIds(next));
    const result = await dispatch(setSubscriptionAndUpdateCount({ source_ids: next }));
    if (setSubscriptionAndUpdateCount.fulfilled.match(result)) void dispatch(fetchFeedUserRss());
  };

  const group = groups[groupIndex];
  const subjects = group?.children ?? [];
  const subject = subjects[subjectIndex];

  return (
    <section className="tsr-feeds-picker">
      <h3>{t('feeds.chooseFields')}</h3>
      <div className="tsr-feeds-groups">
        {groups.map((candidate, index) => (
          <Button
            key={candidate.name}
            type={index === groupIndex ? 'primary' : 'default'}
            onClick={() => {
              setGroupIndex(index);
              setSubjectIndex(0);
            }}
          >
            {candidate.name === 'arxiv' ? <span className="tsr-arxiv-logo">{t('feeds.arxivLogo')}</span> : candidate.name}
          </Button>
        ))}
      </div>
      {group?.name === 'arxiv' ? (
        <>
          <Tabs
            activeKey={String(subjectIndex)}
            onChange={(key) => setSubjectIndex(Number(key))}
            items={subjects.map((node, index) => ({ key: String(index), label: node.name }))}
          />
          {(subject?.children ?? []).map((panel, index) => (
            <Panel key={`${subjectIndex}-${panel.name}`} node={panel} open={index === 0} selected={selected} onToggle={toggle} />
          ))}
        </>
      ) : (
        group && <Chips nodes={group.children ?? []} selected={selected} onToggle={toggle} />
      )}
    </section>
  );
}
