// Which screen a path belongs to, from the window's location unless a path is given.
const currentPath = () => (typeof window === 'undefined' ? '' : window.location.pathname);

export const checkIsAppChat = (path: string = currentPath()): boolean => path.includes('/app/chat');

export const checkIsScholarQA = (path: string = currentPath()): boolean => path.includes('/app/scholar-qa');
