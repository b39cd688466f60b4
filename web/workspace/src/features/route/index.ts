// What other screens use of the route feature: the only module they import from it.
export { setLocation } from './routeSlice';
