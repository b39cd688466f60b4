// What other screens use of the tavrix feature: the only module they import from it.
export { useArtifactDownload } from './hooks/useArtifactDownload';
export { downloadName, isOpenableAddress } from './tavrixLogic';
export { Explorer } from './views/workspace/Explorer';
