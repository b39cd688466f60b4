// The application-wide "add to library" request: one paper or a batch, as the save buttons of
// the search results, the reference dialog and the selection bar emit it, imported into one
// collection. A paper with a PDF address is imported by that address, any other by its metadata.
import type { AppDispatch } from '../../store/hooks';
import { importPdfToCollection, importToCollection } from '../../entities/localLibrary';
import { claimFailure, failure, type Failure } from '../../lib/failure';

export interface MoveLibsPaper {
  type?: 'url' | 'text' | string;
  title?: string;
  url?: string | null;
  content?: string | null;
  metadata?: Record<string, unknown> | null;
  source?: string;
  onSuccess?: () => void;
  [member: string]: unknown;
}

export type MoveLibsRequest = { isBatch: true; params: MoveLibsPaper[] } | { isBatch: false; paper: MoveLibsPaper };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The request an "OpenMoveLibsModal" payload carries, or null for one that carries no paper. */
export function readMoveLibsRequest(payload: unknown): MoveLibsRequest | null {
  if (!isRecord(payload)) return null;
  if (payload.isBatch === true) {
    const params = Array.isArray(payload.params) ? payload.params.filter(isRecord) : [];
    return params.length ? { isBatch: true, params: params as MoveLibsPaper[] } : null;
  }
  return { isBatch: false, paper: payload as MoveLibsPaper };
}

export const papersOf = (request: MoveLibsRequest): MoveLibsPaper[] => (request.isBatch ? request.params : [request.paper]);

const pdfAddressOf = (paper: MoveLibsPaper): string | null => {
  const address = paper.metadata?.pdf_url;
  return typeof address === 'string' && address !== '' ? address : null;
};

/** Imports one paper into the collection; answers the failure, or null on success. */
export async function importPaper(dispatch: AppDispatch, paper: MoveLibsPaper, collectionId: string): Promise<Failure | null> {
  const pdfUrl = pdfAddressOf(paper);
  const result = pdfUrl
    ? await dispatch(importPdfToCollection({ pdf_url: pdfUrl, collection_id: collectionId, metadata: paper.metadata ?? null }))
    : await dispatch(
        importToCollection({ collection_id: collectionId, metadata: paper.metadata ?? null, title: paper.title, content: paper.content ?? null }),
      );
  return 'error' in result ? (result.payload ?? failure('importFailed')) : null;
}

export interface AddOutcome {
  added: MoveLibsPaper[];
  failures: Failure[];
}

/**
 * Imports every paper of the request, one after the other, and tells which ones went in. The
 * caller tells the failures in one notice of its own, so each is claimed as it comes (the window's
 * network notice for it is not shown).
 */
export async function addToLibrary(dispatch: AppDispatch, request: MoveLibsRequest, collectionId: string): Promise<AddOutcome> {
  const outcome: AddOutcome = { added: [], failures: [] };
  for (const paper of papersOf(request)) {
    const failure = await importPaper(dispatch, paper, collectionId);
    if (failure === null) outcome.added.push(paper);
    else outcome.failures.push(claimFailure(failure));
  }
  return outcome;
}
