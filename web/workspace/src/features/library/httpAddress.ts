export { isHttpAddress } from '../../utils/url';
