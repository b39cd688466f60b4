// Reference icons in library chat answers open the library chunk they cite. Mounted once at the
// application root; it renders nothing.
import { useEffect, useRef } from 'react';

import { useAppSelector } from '../../../store/hooks';
import { isHttpAddress } from '../../../utils/url';
import { libraryChatSelectors, type LibraryChatReads } from '../../libraryChat';
import { findCitationNodeById, findNodeId, referenceList, type RefRound, type ReferenceRecord } from '../../../entities/markdown';

const OPEN_DEBOUNCE_MS = 300;

/** The address a reference opens: its chunk in the library, else its own http(s) address. */
export function referenceAddress(reference: ReferenceRecord): string | null {
  const chunk = reference.chunk_id;
  if (chunk !== undefined && chunk !== null && chunk !== '') return `/app/library/chunks/${encodeURIComponent(String(chunk))}`;
  return isHttpAddress(reference.url) ? String(reference.url) : null;
}

/** The reference a click names in these rounds, or null. */
export function referenceOfClick(rounds: readonly RefRound[], target: Element): ReferenceRecord | null {
  const roundId = findNodeId(target);
  if (!roundId) return null;
  const found = findCitationNodeById(rounds, roundId);
  if (!found) return null;
  if (!target.classList.contains('referenceIcon')) {
    console.warn('No reference ID found');
    return null;
  }
  const number = Number.parseInt(target.getAttribute('data-reference-id') ?? '', 10);
  if (!Number.isInteger(number)) {
    console.warn('No reference ID found');
    return null;
  }
  return referenceList(found.kind, found.contents).find((reference) => reference.id === number) ?? null;
}

export function GlobalEventHandler() {
  const rounds = useAppSelector((state: LibraryChatReads) => libraryChatSelectors.getCurrentSession(state)?.rounds) as
    | RefRound[]
    | undefined;
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      try {
        const target = event.target instanceof Element ? event.target : null;
        if (!target || !rounds) return;
        const reference = referenceOfClick(rounds, target);
        const address = reference ? referenceAddress(reference) : null;
        if (!address) return;
        // Of several clicks in quick succession only the last opens.
        clearTimeout(timer.current);
        timer.current = setTimeout(() => {
          try {
            window.open(address, '_blank', isHttpAddress(address) ? 'noopener' : undefined);
          } catch (error) {
            console.error('Failed to handle reference click:', error);
          }
        }, OPEN_DEBOUNCE_MS);
      } catch (error) {
        console.error('Reference click event error:', error);
      }
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, [rounds]);

  useEffect(() => () => clearTimeout(timer.current), []);
  return null;
}
