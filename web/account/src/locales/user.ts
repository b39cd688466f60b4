// The account page's own texts (the "user" namespace).
export const user = {
  en: {
    header: { memberSince: 'Member Since: ' },
    account: { title: 'Account Settings', connections: 'Connections' },
  },
  zh: {
    header: { memberSince: '注册日期：' },
    account: { title: '账户设置', connections: '账号绑定' },
  },
};
