export * from './types';
export * from './bridge';
export * from './windowOpenBridge';
export * from './consoleLogging';
export * from './initialRoute';
