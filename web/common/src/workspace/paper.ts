// A paper's reading page as the workspace shows it, for the site's public paper page: the record,
// its request, the page's parts and the citation dialog.
export { quickReadService } from '../../../workspace/src/api/services/community';
export type { QuickReadPaper } from '../../../workspace/src/features/quickRead/paperRecord';
export { QuickReadAbstract } from '../../../workspace/src/features/quickRead/views/QuickReadAbstract';
export { QuickReadActions } from '../../../workspace/src/features/quickRead/views/QuickReadActions';
export { QuickReadReferenceTabs } from '../../../workspace/src/features/quickRead/views/QuickReadReferenceTabs';
export { QuickReadSummary } from '../../../workspace/src/features/quickRead/views/QuickReadSummary';
export { QuickReadTitle } from '../../../workspace/src/features/quickRead/views/QuickReadTitle';
export { CiteModal, type CitePaper } from '../../../workspace/src/features/search/views/CiteModal';
