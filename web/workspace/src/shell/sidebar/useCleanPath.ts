// The current path without a session id and without a trailing slash, so session pages read as
// their list page ("/app/search/<uuid>" reads as "/app/search").
import { useLocation } from 'react-router-dom';

export const cleanPathUtil = (path: string): string => (path.endsWith('/') ? path.slice(0, -1) : path);

export function cleanPathOf(pathname: string, strip?: string) {
  const stripped = strip ? pathname.replace(strip, '') : pathname;
  const cleanPath = cleanPathUtil(stripped);
  return { cleanPath, lastSegment: cleanPath.slice(cleanPath.lastIndexOf('/') + 1), originalPath: pathname, cleanPathUtil };
}

export function useCleanPath(strip?: string) {
  const { pathname } = useLocation();
  return cleanPathOf(pathname, strip);
}
