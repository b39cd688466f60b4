export const auth = {
  signIn: '登录',
  signUp: '注册',
};
