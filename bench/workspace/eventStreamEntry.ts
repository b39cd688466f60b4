// What the event-stream benchmark drives, as it ships: the service client and its stream reader.
export { httpClient } from '../../web/workspace/src/api/httpClient';
