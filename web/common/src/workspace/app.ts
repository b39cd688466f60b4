// The workspace's application frame, for the account pages: the page preparation, the providers a
// page renders inside, the store, the identity start, the old-address redirect and the system font.
export { preparePage } from '../../../workspace/src/boot';
export { PageProviders } from '../../../workspace/src/app/PageProviders';
export { createAppStore } from '../../../workspace/src/app/store/createAppStore';
export { useAppInitialization } from '../../../workspace/src/app/hooks/useAppInitialization';
export { useRouteRedirect } from '../../../workspace/src/app/routeRedirect';
export { getOsFontFamily } from '../../../workspace/src/utils/page';
