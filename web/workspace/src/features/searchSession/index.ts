// What other screens use of the searchSession feature: the only module they import from it.
export { ReportIssueModal } from './views/ReportIssueModal';
