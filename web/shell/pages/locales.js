// The shell pages' own texts, by language.
export const HOME_LABELS = { en: 'Home', zh: '首页' };

// The page a tab shows when its address could not be loaded (load-failed.html). `reasons` says in
// plain words why, by the reason the shell gives in the page's address.
export const LOAD_FAILED_TEXTS = {
  en: {
    heading: 'This page could not be loaded',
    reasons: {
      refused: 'The server refused the connection. It may be down, or not accept connections at this address.',
      unresolved: "The server's address could not be found. Check the address, or your network connection.",
      tls: "The connection is not secure: the server's certificate could not be verified.",
      timeout: 'The server took too long to answer.',
      offline: 'The network cannot be reached. Check your network connection.',
      other: 'The page could not be loaded.',
    },
    detail: 'Details: {detail}',
    retry: 'Retry',
    retrying: 'Retrying…',
    openSystem: 'Open in the system browser',
    openSystemFailed: 'The system browser could not be opened.',
  },
  zh: {
    heading: '无法加载此页面',
    reasons: {
      refused: '服务器拒绝了连接。服务器可能已停止运行，或不接受此地址的连接。',
      unresolved: '找不到服务器的地址。请检查地址或网络连接。',
      tls: '连接不安全：无法验证服务器的证书。',
      timeout: '服务器响应超时。',
      offline: '无法连接到网络。请检查网络连接。',
      other: '无法加载此页面。',
    },
    detail: '详细信息：{detail}',
    retry: '重试',
    retrying: '正在重试…',
    openSystem: '在系统浏览器中打开',
    openSystemFailed: '无法打开系统浏览器。',
  },
};
