// The desktop update flow: one run at a time, and the bridge that starts the automatic checks.
export * from './updateFlow';
export { DesktopUpdaterBridge } from './DesktopUpdaterBridge';
