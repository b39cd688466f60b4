// What other screens use of the projects feature: the only module they import from it.
export { listOf } from './listOf';
export { showChooseProjectModal } from './projectModals';
