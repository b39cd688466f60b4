// What other screens use of the survey feature: the only module they import from it.
export { Graph } from './views/Graph';
export { GraphCountVerifyModal } from './views/GraphCountVerifyModal';
export { GraphGeneratingModal } from './views/GraphGeneratingModal';
export { LibrarySurveySession } from './views/LibrarySurveySession';
