// What the narrow window's search tools in the header take from the search screens; imported only by
// that lazily loaded part of the header.
export { useSearchMessage } from '../features/search/hooks/useSearchMessage';
export { ReportIssueModal } from '../features/searchSession/views/ReportIssueModal';
