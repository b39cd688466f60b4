// The tab strip's own texts, by language.
export const HOME_LABELS = { en: 'Home', zh: '首页' };
