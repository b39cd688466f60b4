export const auth = {
  signIn: '登录',
  signUp: '注册',
  redirectingToLogin: '即将为您跳转至登录页面，请稍候...',
  builtInInstitutions: {
    northshore: '北岸理工大学',
    xichuan: '西川大学',
  },
};
