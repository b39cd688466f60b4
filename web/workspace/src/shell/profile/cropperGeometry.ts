// The cropper's geometry as pure functions: stage size, circle, scales, zoom and offset limits.
export const RATIO = 7 / 4;
export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 4;
export const MIN_STAGE_WIDTH = 500;
export const MAX_STAGE_WIDTH = 1440;

export interface Size {
  width: number;
  height: number;
}

export interface StageInput {
  windowWidth: number;
  windowHeight: number;
  naturalWidth: number;
  devicePixelRatio: number;
  narrow: boolean;
}

export function stageSize({ windowWidth, windowHeight, naturalWidth, devicePixelRatio, narrow }: StageInput): Size {
  const pictureWidth = naturalWidth * devicePixelRatio || 300;
  let width = narrow ? 0.98 * windowWidth : Math.max(Math.min(0.8 * windowWidth, MAX_STAGE_WIDTH, pictureWidth), MIN_STAGE_WIDTH);
  let height = width / RATIO;
  if (height > 0.6 * windowHeight) {
    height = 0.6 * windowHeight;
    width = height * RATIO;
  }
  return { width, height };
}

export const circleRadius = (stage: Size): number => Math.min(stage.width, stage.height) / 2 - 20;

export const coverScale = (radius: number, natural: Size): number =>
  Math.max((2 * radius) / natural.width, (2 * radius) / natural.height);

/** Base scale and the starting zoom when a picture loads. */
export function initialScale(radius: number, natural: Size): { baseScale: number; zoom: number } {
  const s0 = coverScale(radius, natural);
  const s1 = coverScale(radius + 20, natural);
  return { baseScale: s0, zoom: 1 + s1 - s0 };
}

export const lowestZoom = (radius: number, natural: Size, baseScale: number): number =>
  Math.max(1, coverScale(radius, natural) / baseScale);

export function wheelZoom(zoom: number, deltaY: number, lowest: number): number {
  return Math.min(MAX_ZOOM, Math.max(Math.max(lowest, MIN_ZOOM), zoom - deltaY * 0.001));
}

export function clampOffset(offset: { x: number; y: number }, natural: Size, scale: number, radius: number) {
  const maxX = Math.max((natural.width * scale) / 2 - radius, 0);
  const maxY = Math.max((natural.height * scale) / 2 - radius, 0);
  return { x: Math.min(maxX, Math.max(-maxX, offset.x)), y: Math.min(maxY, Math.max(-maxY, offset.y)) };
}
