export * from './eventBus';
export * from './eventBusKeys';
