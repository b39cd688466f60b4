// The workspace's page chrome that the site and the account pages show too: the header and its
// user area, the brand mark, the footer and the brand's pages.
export { Header } from '../../../workspace/src/shell/header/Header';
export { UserActions } from '../../../workspace/src/shell/header/UserActions';
export { Logo } from '../../../workspace/src/shell/brand/Logo';
export { Footer } from '../../../workspace/src/shell/brand/Footer';
export { NotFoundPage } from '../../../workspace/src/shell/brand/NotFound';
export { InstitutionPage } from '../../../workspace/src/shell/brand/InstitutionPage';
export { getSocialChannels, type SocialChannel } from '../../../workspace/src/shell/brand/shellSettings';
export { AvatarImage } from '../../../workspace/src/shell/profile/AvatarImage';
