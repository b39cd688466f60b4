// The step views serve the search session, the shared page and the library chat: a path holding
// "/app/chat" reads the library chat's rounds, every other path the search chat's.
import { useLocation } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { chatSelectors } from '../../../entities/chat';
import { checkIsAppChat } from '../../../utils/appPaths';
import type { ChatReads, EventNode, SearchRound } from '../../../entities/chat';
import { libraryChatSelectors, type LibraryChatReads } from '../../libraryChat';

/** What the step views read: the search chat's rounds and the library chat's. */
type RoundsReads = ChatReads & LibraryChatReads;

const EMPTY: EventNode[] = [];

export function useIsLibraryChat(): boolean {
  return checkIsAppChat(useLocation().pathname);
}

export const currentRoundOf = (isLibraryChat: boolean) => (state: RoundsReads) =>
  (isLibraryChat ? libraryChatSelectors.getCurrentRound(state) : chatSelectors.getCurrentRound(state)) as SearchRound | null;

export const currentChildrenOf = (isLibraryChat: boolean) => (state: RoundsReads) =>
  ((isLibraryChat ? libraryChatSelectors.getCurrentRoundChildren(state) : chatSelectors.getCurrentRoundChildren(state)) ??
    EMPTY) as EventNode[];

export function useCurrentRound(): SearchRound | null {
  return useAppSelector(currentRoundOf(useIsLibraryChat()));
}
