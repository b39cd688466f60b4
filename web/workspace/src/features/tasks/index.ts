// What other screens use of the tasks feature: the only module they import from it.
export { emptyPlan, tasksActions, tasksSelectors } from './tasksSlice';
export type { SearchPlan, TasksReads, WithTasks } from './tasksSlice';
