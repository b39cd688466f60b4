export * from './storageKeys';
export * from './storageTTL';
export * from './cookies';
