export { isHttpAddress } from './url';
