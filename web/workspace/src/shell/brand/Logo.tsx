// Placeholder until the shell screens land: the brand mark.
import { getBrandConfig } from '../../config/brand';

export interface LogoProps {
  className?: string;
  type?: string;
  size?: string | number;
  alt?: string;
  onClick?: () => void;
}

export function Logo({ className, size, alt, onClick }: LogoProps) {
  const px = size === 'small' ? 20 : size === 'large' ? 60 : size === undefined ? 43 : Number(size) || 43;
  return <img className={className} src="/assets/logo.png" width={px} height={px} alt={alt ?? getBrandConfig().displayName} onClick={onClick} />;
}
export default Logo;
