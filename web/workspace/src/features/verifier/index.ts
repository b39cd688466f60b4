// What other screens use of the verifier feature: the only module they import from it.
export { FilteredOut, InterruptedNote, InterruptedQuestion, RoundStatusLine } from './views/RoundStatus';
export { SearchFilter } from './views/SearchFilter';
export { VerifierItem } from './views/VerifierItem';
export { VerifierList } from './views/VerifierList';
