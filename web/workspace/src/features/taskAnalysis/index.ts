// What other screens use of the taskAnalysis feature: the only module they import from it.
export { ChatStep } from './views/ChatStep';
export { ChatStepBarType } from './views/ChatStepBarType';
