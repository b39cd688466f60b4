// The brand mark: the desktop brand always shows its picture; other brands an inline SVG or a picture.
import type { MouseEventHandler } from 'react';

import { DESKTOP_BRAND_ID, getCurrentBrand, getCurrentBrandConfig } from '@tessarka/common/brand';

export const LogoCorvaneImg = '/assets/logo-Cxa7CSMv.png';
export const LogoImg = '/assets/logo-hVfRCbwd.webp';

const NAMED_SIZES: Record<string, number> = { small: 20, large: 60 };
export const DEFAULT_LOGO_SIZE = 43;

export function logoSize(size: string | number | undefined): number {
  if (size === undefined || size === null || size === '') return DEFAULT_LOGO_SIZE;
  if (typeof size === 'string' && size in NAMED_SIZES) return NAMED_SIZES[size];
  const value = Number(size);
  return Number.isFinite(value) ? value : DEFAULT_LOGO_SIZE;
}

export interface LogoProps {
  className?: string;
  type?: string;
  size?: string | number;
  alt?: string;
  onClick?: MouseEventHandler<HTMLElement>;
}

export function SvgLogo({ size, className, onClick, alt }: { size: number; className?: string; alt: string; onClick?: MouseEventHandler<HTMLElement> }) {
  return (
    <svg
      className={className}
      onClick={onClick as MouseEventHandler<SVGSVGElement> | undefined}
      width={size}
      height={size}
      viewBox="0 0 512 512"
      role="img"
      aria-label={alt}
    >
      <defs>
        <pattern id="tsr-logo-pattern" patternUnits="userSpaceOnUse" width="512" height="512">
          <image href={LogoCorvaneImg} width="512" height="512" />
        </pattern>
      </defs>
      <rect width="512" height="512" fill="url(#tsr-logo-pattern)" />
    </svg>
  );
}

export function Logo({ className, type = 'svg', size, alt, onClick }: LogoProps) {
  const px = logoSize(size);
  const text = alt ?? getCurrentBrandConfig().displayName;
  const desktopBrand = getCurrentBrand() === DESKTOP_BRAND_ID;
  if (!desktopBrand && type === 'svg') return <SvgLogo size={px} className={className} alt={text} onClick={onClick} />;
  return (
    <img
      src={desktopBrand ? LogoCorvaneImg : LogoImg}
      alt={text}
      width={px}
      height={px}
      className={className}
      onClick={onClick as MouseEventHandler<HTMLImageElement> | undefined}
    />
  );
}

export default Logo;
