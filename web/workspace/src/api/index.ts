export * from './httpClient';
export * from './sseLineSplitter';
export * from './services';
