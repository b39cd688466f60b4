// The avatar everywhere: loads the picture (from the object store for a relative path), keeps a
// bounded copy in local storage, falls back to the default picture, and where editable lets the
// user choose, crop and upload a new one.
import { message } from 'antd';
import { useEffect, useState, type CSSProperties, type ImgHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';

import { getOssUrl } from '@tessarka/common/env';
import { updateUser, uploadAvatar, userActions } from '../../entities/user';
import { useAppDispatch } from '../../store/hooks';
import { selectFile } from '../../utils/file';
import { cachedCopySize, generateUrlHash, readAvatarCache, writeAvatarCache } from './avatarCache';
import { useImageCropper } from './useImageCropper';
import './profile.css';

export interface AvatarImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'onError'> {
  src?: string | null;
  alt?: string;
  className?: string;
  style?: CSSProperties;
  enableCache?: boolean;
  storageKey?: string;
  onSaveSuccess?: (dataUrl: string) => void;
  onSaveError?: (error: Error) => void;
  timeout?: number;
  editable?: boolean;
}

export const avatarAddress = (src: string): string => (src.startsWith('http') ? src : `${getOssUrl()}${src}`);

export function DefaultAvatar({ style }: { style?: CSSProperties }) {
  return (
    <svg className="avatar-default" viewBox="0 0 40 40" role="img" aria-label="avatar" style={style}>
      <circle cx="20" cy="20" r="20" fill="#d9d9d9" />
      <circle cx="20" cy="16" r="7" fill="none" stroke="#fff" strokeWidth="2.5" />
      <path d="M8 34c2-6 7-9 12-9s10 3 12 9" fill="none" stroke="#fff" strokeWidth="2.5" />
    </svg>
  );
}

const ACCEPTED_AVATAR_TYPES = 'image/jpg,image/jpeg,image/png';

/** Draws the loaded picture into a canvas (at most 256 px on its longer side) and answers its PNG. */
export function pictureToDataUrl(image: HTMLImageElement): string {
  const { width, height } = cachedCopySize(image.naturalWidth, image.naturalHeight);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('No drawing context');
  context.drawImage(image, 0, 0, width, height);
  return canvas.toDataURL('image/png');
}

export function AvatarImage({
  src,
  alt = 'avatar',
  className,
  style,
  enableCache = true,
  storageKey,
  onSaveSuccess,
  onSaveError,
  timeout = 5000,
  editable = false,
  ...rest
}: AvatarImageProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const cropper = useImageCropper();
  const [picture, setPicture] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [failed, setFailed] = useState(false);
  const key = storageKey ?? (src ? generateUrlHash(src) : undefined);

  useEffect(() => {
    setFailed(false);
    if (!src) {
      setPicture(null);
      return;
    }
    if (enableCache && key) {
      const cached = readAvatarCache(key);
      if (cached) {
        setPicture(cached);
        setLoaded(true);
        return;
      }
    }
    setLoaded(false);
    let settled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    try {
      const image = new Image();
      image.crossOrigin = 'anonymous';
      timer = setTimeout(() => {
        if (settled) return;
        settled = true;
        const error = new Error(`Image load timeout after ${timeout}ms`);
        console.error('Image load timeout:', error);
        setFailed(true);
        setPicture(null);
        setLoaded(true);
        onSaveError?.(error);
      }, timeout);
      image.onload = () => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        try {
          const dataUrl = pictureToDataUrl(image);
          if (enableCache && key) writeAvatarCache(key, dataUrl);
          setPicture(dataUrl);
          setLoaded(true);
          onSaveSuccess?.(dataUrl);
        } catch (error) {
          console.error('Failed to process image (likely CORS issue):', error);
          setPicture(image.src);
          setLoaded(true);
          onSaveError?.(error instanceof Error ? error : new Error(String(error)));
        }
      };
      image.onerror = () => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        setFailed(true);
        setPicture(null);
        setLoaded(true);
        onSaveError?.(new Error('Failed to load image'));
      };
      image.src = avatarAddress(src);
    } catch (error) {
      settled = true;
      clearTimeout(timer);
      setFailed(true);
      setPicture(null);
      setLoaded(true);
      onSaveError?.(error instanceof Error ? error : new Error(String(error)));
    }
    return () => {
      settled = true;
      clearTimeout(timer);
    };
  }, [src, key, enableCache, onSaveSuccess, onSaveError, timeout]);

  const change = async () => {
    try {
      const file = await selectFile(ACCEPTED_AVATAR_TYPES);
      const blob = await cropper.show({ file, onChooseAgain: () => selectFile(ACCEPTED_AVATAR_TYPES) });
      setLoaded(false);
      const path = await dispatch(uploadAvatar(blob)).unwrap();
      const info = (await dispatch(updateUser()).unwrap()) as Record<string, unknown> | null;
      dispatch(
        userActions.setUser({
          avatar: typeof path === "string" ? path : String(path ?? ""),
          preferred_username: info?.preferred_username,
          email: typeof info?.email === 'string' ? info.email : '',
        }),
      );
      void message.success(t('common.avatarModifySuccess'));
    } catch {
      // No file, a cancelled or replaced cropper, or a refused request: nothing changes.
      setLoaded(true);
    }
  };

  const clickable = editable ? { role: 'button', tabIndex: 0, onClick: () => void change() } : {};
  const containerClass = ['avatar-image', className, editable && (src ? loaded : true) && 'editable'].filter(Boolean).join(' ');
  // The cropper stands beside the avatar, not inside it: a click in the cropper's dialog (its title,
  // its margins) would otherwise reach the avatar's own click and ask for another picture.
  return (
    <>
      <span className={containerClass} style={style} {...clickable}>
        {src ? (
          <>
            {!loaded && <span className="avatar-placeholder" data-testid="avatar-placeholder" />}
            {loaded && (failed || !picture) ? (
              <DefaultAvatar />
            ) : (
              picture && <img src={picture} alt={alt} style={{ opacity: loaded ? 1 : 0 }} {...rest} />
            )}
          </>
        ) : (
          <DefaultAvatar />
        )}
      </span>
      {cropper.Wrapper}
    </>
  );
}

export default AvatarImage;
