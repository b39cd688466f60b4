// Shows the cropper in a shared host element and hands back the cropped picture as a promise.
import { lazy, Suspense, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

// The cropper's code loads when a picture is first handed to it.
const ImageCropper = lazy(() => import('./ImageCropper').then((m) => ({ default: m.ImageCropper })));

export const CROPPER_HOST_ID = 'image-cropper-wrapper';

export interface CropperOptions {
  file?: File | string | null;
  title?: string;
  hint?: string;
  confirmText?: string;
  cancelText?: string;
  reselectText?: string;
  onChooseAgain?: () => Promise<File | undefined | void>;
}

function cropperHost(): HTMLElement {
  let host = document.getElementById(CROPPER_HOST_ID);
  if (!host) {
    host = document.createElement('div');
    host.id = CROPPER_HOST_ID;
    document.body.appendChild(host);
  }
  return host;
}

interface Pending {
  resolve: (blob: Blob) => void;
  reject: (error: Error) => void;
}

export function useImageCropper(defaults: CropperOptions = {}) {
  const [options, setOptions] = useState<CropperOptions | null>(null);
  const pending = useRef<Pending | null>(null);
  const host = useRef<HTMLElement | null>(null);
  const defaultsRef = useRef(defaults);
  defaultsRef.current = defaults;

  const settle = (action: (entry: Pending) => void) => {
    const entry = pending.current;
    pending.current = null;
    if (entry) action(entry);
  };

  const show = useCallback((given: CropperOptions = {}) => {
    if (typeof document === 'undefined') return Promise.reject(new Error('document is not ready'));
    host.current = cropperHost();
    settle((entry) => entry.reject(new Error('Image cropper replaced')));
    setOptions({ ...defaultsRef.current, ...given });
    return new Promise<Blob>((resolve, reject) => {
      pending.current = { resolve, reject };
    });
  }, []);

  const hide = useCallback(() => {
    setOptions(null);
    settle((entry) => entry.reject(new Error('Image cropper hidden')));
  }, []);

  useEffect(
    () => () => {
      const element = host.current;
      if (element && element.childElementCount === 0) element.remove();
    },
    [],
  );

  let Wrapper: ReactNode = null;
  if (options && host.current) {
    Wrapper = createPortal(
      <Suspense fallback={null}>
        <ImageCropper
          {...options}
          onConfirm={(blob) => {
            setOptions(null);
            settle((entry) => entry.resolve(blob));
          }}
          onCancel={() => {
            setOptions(null);
            settle((entry) => entry.reject(new Error('Image cropper cancelled')));
          }}
        />
      </Suspense>,
      host.current,
    );
  }
  return { show, hide, visible: options !== null, Wrapper };
}
