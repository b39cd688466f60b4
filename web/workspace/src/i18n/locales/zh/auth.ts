import { builtInInstitutions } from './builtInInstitutions';

export const auth = {
  signIn: '登录',
  signUp: '注册',
  redirectingToLogin: '即将为您跳转至登录页面，请稍候...',
  signingIn: '正在为您登录...',
  sessionEnded: '会话已结束，请重新登录。',
  builtInInstitutions,
};
