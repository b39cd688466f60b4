// The stored values the search screens read.
export { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

/** A booked run of `tsr_session_todo`. */
export interface PendingRunRecordLike {
  uuid?: string;
  runId?: string;
  run_id?: string;
  category?: string;
}
