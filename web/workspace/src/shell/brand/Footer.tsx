// Placeholder until the shell screens land: the site footer.
import type { HTMLAttributes } from 'react';

export function Footer({ locale: _locale, className, ...rest }: HTMLAttributes<HTMLElement> & { locale?: string }) {
  return (
    <footer className={['footer', className].filter(Boolean).join(' ')} {...rest}>
      <a href="/privacy-policy" target="_blank" rel="noopener noreferrer">Privacy Policy</a>{' '}
      <a href="/terms-of-service" target="_blank" rel="noopener noreferrer">Terms of Service</a>
    </footer>
  );
}
export default Footer;
