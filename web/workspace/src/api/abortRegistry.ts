// The running calls' abort controllers: by key (one call per key) and by session uuid (every call
// of a session, so stopping a session stops all of them).
import { isAbortError } from './request';

export interface UuidQueue {
  uuid: string;
  controllers: AbortController[];
  metadata: Record<string, unknown>;
}


export class AbortRegistry {
  readonly activeControllers = new Map<string, AbortController>();
  readonly uuidQueues = new Map<string, UuidQueue>();

  createAbortController(key?: string): AbortController {
    const controller = new AbortController();
    if (key) this.activeControllers.set(key, controller);
    return controller;
  }

  createAbortControllerWithUuid(uuid: string, key?: string, metadata: Record<string, unknown> = {}): AbortController {
    if (this.getActiveRequestCountByUuid(uuid) > 0) this.cancelRequestsByUuid(uuid);
    const controller = this.createAbortController(key);
    let queue = this.uuidQueues.get(uuid);
    if (!queue) {
      queue = { uuid, controllers: [], metadata: { ...metadata } };
      this.uuidQueues.set(uuid, queue);
    }
    queue.controllers.push(controller);
    queue.metadata = { ...queue.metadata, ...metadata };

    const abort = controller.abort.bind(controller);
    controller.abort = (reason?: unknown) => {
      try {
        abort(reason);
      } catch (error) {
        if (!isAbortError(error)) console.warn('Error aborting controller:', error);
      }
      this.removeControllerFromUuidQueue(uuid, controller);
      if (key && this.activeControllers.get(key) === controller) this.activeControllers.delete(key);
    };
    return controller;
  }

  cancelRequest(key: string): void {
    const controller = this.activeControllers.get(key);
    if (!controller) return;
    this.activeControllers.delete(key);
    controller.abort();
  }

  cancelAllRequests(): void {
    const controllers = Array.from(this.activeControllers.values());
    this.activeControllers.clear();
    for (const controller of controllers) {
      try {
        controller.abort();
      } catch (error) {
        if (!isAbortError(error)) console.warn('Error aborting controller:', error);
      }
    }
  }

  cancelRequestsByUuid(uuid: string): void {
    const queue = this.uuidQueues.get(uuid);
    if (!queue) return;
    const controllers = queue.controllers.slice();
    queue.controllers = [];
    for (const controller of controllers) {
      if (controller.signal.aborted) continue;
      try {
        controller.abort();
      } catch (error) {
        if (!isAbortError(error)) console.warn('Error aborting controller:', error);
      }
    }
  }

  removeControllerFromUuidQueue(uuid: string, controller: AbortController): void {
    const queue = this.uuidQueues.get(uuid);
    if (!queue) return;
    queue.controllers = queue.controllers.filter((c) => c !== controller);
    if (queue.controllers.length === 0) this.uuidQueues.delete(uuid);
  }

  getActiveRequestCountByUuid(uuid: string): number {
    const queue = this.uuidQueues.get(uuid);
    return queue ? queue.controllers.filter((c) => !c.signal.aborted).length : 0;
  }

  getActiveUuids(): string[] {
    return Array.from(this.uuidQueues.keys()).filter((uuid) => this.getActiveRequestCountByUuid(uuid) > 0);
  }

  getUuidMetadata(uuid: string): Record<string, unknown> | undefined {
    return this.uuidQueues.get(uuid)?.metadata;
  }

  getRequestQueueStats() {
    const uuidStats = this.getActiveUuids().map((uuid) => ({
      uuid,
      activeRequests: this.getActiveRequestCountByUuid(uuid),
      metadata: this.getUuidMetadata(uuid),
    }));
    return {
      totalActiveUuids: uuidStats.length,
      totalActiveRequests: uuidStats.reduce((sum, s) => sum + s.activeRequests, 0),
      uuidStats,
    };
  }

  cleanupCompletedQueues(): void {
    for (const [uuid, queue] of Array.from(this.uuidQueues)) {
      queue.controllers = queue.controllers.filter((c) => !c.signal.aborted);
      if (queue.controllers.length === 0) this.uuidQueues.delete(uuid);
    }
  }

  getAllUuidRequests(): UuidQueue[] {
    return Array.from(this.uuidQueues.values()).map((queue) => ({
      uuid: queue.uuid,
      controllers: queue.controllers.slice(),
      metadata: { ...queue.metadata },
    }));
  }

  cancelAllActiveRequests(): void {
    for (const uuid of Array.from(this.uuidQueues.keys())) this.cancelRequestsByUuid(uuid);
    this.uuidQueues.clear();
    this.cancelAllRequests();
  }

  getActiveRequestIds(): string[] {
    return Array.from(this.activeControllers.keys());
  }
}
