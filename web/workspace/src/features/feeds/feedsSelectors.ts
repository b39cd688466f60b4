// Reading the feeds slice, and the sidebar's grouping of the subscribed sources.
import { createSelector } from '@reduxjs/toolkit';

import type { FeedSource, WithFeeds } from './feedsSlice';

export interface SourceLeaf {
  id: FeedSource['id'];
  name: string;
  originalName: string;
}

export interface SourceGroupNode {
  name: string;
  ids: Array<FeedSource['id']>;
  originalNames: string[];
  children: SourceLeaf[];
}

export type SourceNode = SourceLeaf | SourceGroupNode;

export const isSourceGroup = (node: SourceNode): node is SourceGroupNode => 'children' in node;

/** A source name's parts: "a | b | c" names c inside a; other counts keep every part. */
export function splitSourceName(name: string): string[] {
  const parts = String(name ?? '')
    .split('|')
    .map((part) => part.trim());
  return parts.length === 3 ? [parts[0], parts[2]] : parts;
}

/** The subscribed sources by channel, names with a "|" grouped under their first part. */
export function groupSourceMapByChannel(sourceMap: unknown): Record<string, SourceNode[]> {
  if (!Array.isArray(sourceMap)) return {};
  const byChannel: Record<string, SourceNode[]> = {};
  for (const source of sourceMap as FeedSource[]) {
    const nodes = (byChannel[source.channel] ??= []);
    const parts = splitSourceName(source.name);
    if (parts.length === 1) {
      nodes.push({ id: source.id, name: parts[0], originalName: source.name });
      continue;
    }
    let group = nodes.find((node): node is SourceGroupNode => isSourceGroup(node) && node.name === parts[0]);
    if (!group) {
      group = { name: parts[0], ids: [], originalNames: [], children: [] };
      nodes.push(group);
    }
    if (!group.ids.includes(source.id)) group.ids.push(source.id);
    if (!group.originalNames.includes(source.name)) group.originalNames.push(source.name);
    group.children.push({ id: source.id, name: parts[1], originalName: source.name });
  }
  return byChannel;
}

const selectFeeds = (state: WithFeeds) => state.feeds;

export const calculateSourceMap = createSelector([(state: WithFeeds) => state.feeds.sourceMap], (sourceMap) =>
  groupSourceMapByChannel(sourceMap),
);

export const feedsSelectors = {
  selectCategoryTree: (state: WithFeeds) => selectFeeds(state).categoryTree,
  selectFeedsLoading: (state: WithFeeds) => selectFeeds(state).loading,
  selectSelectedSourceIds: (state: WithFeeds) => selectFeeds(state).selectedSourceIds,
  selectInterests: (state: WithFeeds) => selectFeeds(state).interests,
  sourceMap: (state: WithFeeds) => selectFeeds(state).sourceMap,
  filters: (state: WithFeeds) => selectFeeds(state).filters,
  calculateSourceMap,
};
