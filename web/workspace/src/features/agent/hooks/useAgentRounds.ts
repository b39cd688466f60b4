// The step views serve the search session, the shared page and the library chat: a path holding
// "/app/chat" reads the library chat's rounds, every other path the search chat's.
import { useLocation } from 'react-router-dom';

import type { RootState } from '../../../app/store/createAppStore';
import { useAppSelector } from '../../../store/hooks';
import { chatSelectors } from '../../../entities/chat';
import { checkIsAppChat } from '../../../utils/appPaths';
import type { EventNode, SearchRound } from '../../../entities/chat';
import { libraryChatSelectors } from '../../libraryChat';

const EMPTY: EventNode[] = [];

export function useIsLibraryChat(): boolean {
  return checkIsAppChat(useLocation().pathname);
}

export const currentRoundOf = (isLibraryChat: boolean) => (state: RootState) =>
  (isLibraryChat ? libraryChatSelectors.getCurrentRound(state) : chatSelectors.getCurrentRound(state)) as SearchRound | null;

export const currentChildrenOf = (isLibraryChat: boolean) => (state: RootState) =>
  ((isLibraryChat ? libraryChatSelectors.getCurrentRoundChildren(state) : chatSelectors.getCurrentRoundChildren(state)) ??
    EMPTY) as EventNode[];

export function useCurrentRound(): SearchRound | null {
  return useAppSelector(currentRoundOf(useIsLibraryChat()));
}
