// The subscribed sources by channel; a click filters the feeds by that source.
import { useState } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { calculateSourceMap, feedsSelectors, isSourceGroup, type SourceLeaf, type SourceNode } from '../feedsSelectors';
import { feedsActions } from '../feedsSlice';

function Collapsible({ title, children }: { title: string; children: React.ReactNode }) {
  const [open, setOpen] = useState(true);
  return (
    <div className="tsr-source-group">
      <button type="button" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span aria-hidden="true">{open ? '▾' : '▸'}</span> {title}
      </button>
      {open && <ul>{children}</ul>}
    </div>
  );
}

function Entry({ leaf, channel }: { leaf: SourceLeaf; channel: string }) {
  const dispatch = useAppDispatch();
  const filters = useAppSelector(feedsSelectors.filters);
  const selected = filters.source?.id === leaf.id;
  const onClick = () =>
    dispatch(feedsActions.addFilters({ source: selected ? {} : { id: leaf.id, name: leaf.originalName, channel } }));
  return (
    <li>
      <button type="button" className={selected ? 'tsr-source selected' : 'tsr-source'} aria-pressed={selected} onClick={onClick}>
        {leaf.name}
      </button>
    </li>
  );
}

function Nodes({ nodes, channel }: { nodes: SourceNode[]; channel: string }) {
  return (
    <>
      {nodes.map((node) =>
        isSourceGroup(node) ? (
          <li key={`g-${node.name}`}>
            <Collapsible title={node.name}>
              {node.children.map((leaf) => (
                <Entry key={String(leaf.id)} leaf={leaf} channel={channel} />
              ))}
            </Collapsible>
          </li>
        ) : (
          <Entry key={String(node.id)} leaf={node} channel={channel} />
        ),
      )}
    </>
  );
}

export function SourceGroup() {
  const byChannel = useAppSelector(calculateSourceMap);
  return (
    <div className="tsr-source-groups">
      {Object.entries(byChannel).map(([channel, nodes]) => (
        <Collapsible key={channel} title={channel}>
          <Nodes nodes={nodes} channel={channel} />
        </Collapsible>
      ))}
    </div>
  );
}
