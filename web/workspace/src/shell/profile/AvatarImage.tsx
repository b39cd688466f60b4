// Placeholder until the shell screens land: the stored avatar.
import type { ImgHTMLAttributes } from 'react';

export function AvatarImage(props: ImgHTMLAttributes<HTMLImageElement> & { size?: number }) {
  const { size = 32, ...rest } = props;
  return <span className="avatar-image" style={{ display: 'inline-block', width: size, height: size, borderRadius: '50%', background: '#d9d9d9' }} {...(rest as object)} />;
}
export default AvatarImage;
