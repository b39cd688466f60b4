// What other screens use of the upload feature: the only module they import from it.
export { UploaderBtn } from './UploaderBtn';
export { useUploads } from './UploadProvider';
export type { UploadOptions } from './UploadProvider';
export { UploadWrapper } from './UploadWrapper';
