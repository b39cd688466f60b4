// The dialog that crops a chosen picture to a circle. The geometry lives in cropperGeometry.ts.
import { Button, Modal, Spin } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { isNarrowWidth } from '@tessarka/common/narrow';
import {
  circleRadius,
  clampOffset,
  initialScale,
  lowestZoom,
  stageSize,
  wheelZoom,
  type Size,
} from './cropperGeometry';

export interface ImageCropperProps {
  file?: File | string | null;
  onConfirm: (blob: Blob) => void;
  onCancel: () => void;
  title?: string;
  hint?: string;
  confirmText?: string;
  cancelText?: string;
  reselectText?: string;
  onChooseAgain?: () => Promise<File | undefined | void>;
}

/** The square output: side round(2r), clipped to the circle, the picture at the same offset and scale. */
export function exportCircle(
  image: HTMLImageElement | null,
  radius: number,
  scale: number,
  offset: { x: number; y: number },
  createCanvas: () => HTMLCanvasElement = () => document.createElement('canvas'),
): Promise<Blob> {
  if (!image) return Promise.reject(new Error('图片尚未加载'));
  const side = Math.round(2 * radius);
  const canvas = createCanvas();
  canvas.width = side;
  canvas.height = side;
  const context = canvas.getContext('2d');
  if (!context) return Promise.reject(new Error('无法获取画布上下文'));
  context.beginPath();
  context.arc(side / 2, side / 2, radius, 0, Math.PI * 2);
  context.clip();
  const width = image.naturalWidth * scale;
  const height = image.naturalHeight * scale;
  context.drawImage(image, side / 2 + offset.x - width / 2, side / 2 + offset.y - height / 2, width, height);
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('导出图片失败'))), 'image/png', 1);
  });
}

const windowStage = (natural: number) =>
  stageSize({
    windowWidth: window.innerWidth,
    windowHeight: window.innerHeight,
    naturalWidth: natural,
    devicePixelRatio: window.devicePixelRatio || 1,
    narrow: isNarrowWidth(window.innerWidth),
  });

export function ImageCropper({ file, onConfirm, onCancel, title, hint, confirmText, cancelText, reselectText, onChooseAgain }: ImageCropperProps) {
  const { t } = useTranslation();
  const [source, setSource] = useState<File | string | null>(file ?? null);
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  const [stage, setStage] = useState<Size>({ width: 600, height: 600 / 1.75 });
  const [baseScale, setBaseScale] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [saving, setSaving] = useState(false);
  const drag = useRef<{ x: number; y: number; from: { x: number; y: number } } | null>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const radius = circleRadius(stage);
  const scale = baseScale * zoom;
  const natural = useMemo(() => (image ? { width: image.naturalWidth, height: image.naturalHeight } : null), [image]);

  useEffect(() => setSource(file ?? null), [file]);

  useEffect(() => {
    if (!source) {
      setImage(null);
      return;
    }
    const address = typeof source === 'string' ? source : URL.createObjectURL(source);
    const picture = new Image();
    picture.onload = () => {
      const nextStage = windowStage(picture.naturalWidth);
      const r = circleRadius(nextStage);
      const start = initialScale(r, { width: picture.naturalWidth, height: picture.naturalHeight });
      setStage(nextStage);
      setBaseScale(start.baseScale);
      setZoom(start.zoom);
      setOffset({ x: 0, y: 0 });
      setImage(picture);
    };
    picture.src = address;
    return () => {
      if (typeof source !== 'string') URL.revokeObjectURL(address);
    };
  }, [source]);

  useEffect(() => {
    const onResize = () => setStage(windowStage(image?.naturalWidth ?? 0));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [image]);

  // A larger circle after a resize may need a larger zoom to stay covered.
  useEffect(() => {
    if (!natural) return;
    const lowest = lowestZoom(radius, natural, baseScale);
    if (zoom < lowest) setZoom(lowest);
  }, [natural, radius, baseScale, zoom]);

  useEffect(() => {
    if (natural) setOffset((current) => clampOffset(current, natural, scale, radius));
  }, [natural, scale, radius]);

  useEffect(() => {
    const element = canvas.current;
    const context = element?.getContext?.('2d');
    if (!element || !context || !image) return;
    const ratio = window.devicePixelRatio || 1;
    element.width = Math.round(stage.width * ratio);
    element.height = Math.round(stage.height * ratio);
    element.style.width = `${stage.width}px`;
    element.style.height = `${stage.height}px`;
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.clearRect(0, 0, stage.width, stage.height);
    const width = image.naturalWidth * scale;
    const height = image.naturalHeight * scale;
    const x = stage.width / 2 + offset.x - width / 2;
    const y = stage.height / 2 + offset.y - height / 2;
    context.drawImage(image, x, y, width, height);
    context.fillStyle = 'rgba(0,0,0,0.3)';
    context.fillRect(x, y, width, height);
    context.save();
    context.beginPath();
    context.arc(stage.width / 2, stage.height / 2, radius, 0, Math.PI * 2);
    context.clip();
    context.drawImage(image, x, y, width, height);
    context.restore();
    context.beginPath();
    context.arc(stage.width / 2, stage.height / 2, radius, 0, Math.PI * 2);
    context.strokeStyle = '#fff';
    context.lineWidth = 1;
    context.stroke();
  }, [image, stage, scale, offset, radius]);

  const onWheel = useCallback(
    (event: WheelEvent) => {
      event.preventDefault();
      if (!natural) return;
      setZoom((current) => wheelZoom(current, event.deltaY, lowestZoom(radius, natural, baseScale)));
    },
    [natural, radius, baseScale],
  );

  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [onWheel]);

  const confirm = async () => {
    if (!image || saving) return;
    setSaving(true);
    try {
      onConfirm(await exportCircle(image, radius, scale, offset));
    } catch (error) {
      console.error(error);
    } finally {
      setSaving(false);
    }
  };

  const chooseAgain = async () => {
    try {
      const next = await onChooseAgain?.();
      if (next) setSource(next);
    } catch (error) {
      console.error(error);
    }
  };

  const cancel = () => {
    setSource(null);
    onCancel();
  };

  return (
    <Modal open={!!source} footer={null} closable={false} width={stage.width + 64} title={title ?? t('common.avatarModifyTitle')} onCancel={cancel}>
      <div className="image-cropper" onClick={(event) => event.stopPropagation()}>
        <canvas
          ref={canvas}
          width={stage.width}
          height={stage.height}
          onPointerDown={(event) => {
            event.currentTarget.setPointerCapture?.(event.pointerId);
            drag.current = { x: event.clientX, y: event.clientY, from: offset };
          }}
          onPointerMove={(event) => {
            if (!drag.current || !natural) return;
            const { x, y, from } = drag.current;
            setOffset(clampOffset({ x: from.x + event.clientX - x, y: from.y + event.clientY - y }, natural, scale, radius));
          }}
          onPointerUp={() => {
            drag.current = null;
          }}
          onPointerLeave={() => {
            drag.current = null;
          }}
        />
        {hint && <div className="image-cropper__hint">{hint}</div>}
        <div style={{ display: 'flex', gap: 12 }}>
          <Button autoInsertSpace={false} disabled={saving} onClick={() => void chooseAgain()}>
            {reselectText ?? t('common.chooseAvatarAgain')}
          </Button>
          <Button autoInsertSpace={false} type="primary" disabled={saving} onClick={() => void confirm()}>
            {saving && <Spin size="small" />} {confirmText ?? t('common.confirmModifyAvatar')}
          </Button>
        </div>
        <Button autoInsertSpace={false} type="text" disabled={saving} onClick={cancel}>
          {cancelText ?? t('common.cancelAvatarModify')}
        </Button>
      </div>
    </Modal>
  );
}

export default ImageCropper;
