export * from './httpClient';
export * from './serverApiClient';
export * from './sseLineSplitter';
export * from './services';
