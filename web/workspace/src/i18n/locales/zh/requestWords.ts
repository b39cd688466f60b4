// Chinese words that requests carry whatever the interface language: the partner search's category
// values, the idea-discovery prompt's headings and language line, and the agent's reply-language
// line. The service and the models expect them as written here.

export const PARTNER_CATEGORIES = {
  BOOK: '书刊',
  THESES: '学位论文',
  SPECIAL_COLLECTIONS: '特藏资源',
  HUMANITIES_SCIENCE_DATA: '人文社科数据',
} as const;

export const IDEA_PROMPT = {
  answerInChinese: '即使我的提示是英文的，也请用中文回答。\n',
  researchTitle: '# 研究标题 #',
  problemDefinition: '# 问题定义 #',
  contributionType: '# 希望做出的贡献 #',
  skillBackground: '# 技能背景 #',
  avoidDirections: '# 明确不想做的方向 #',
} as const;

export const AGENT_REPLY_LANGUAGE = {
  en: '**所有回复内容请使用英文**',
  zh: '**所有回复内容请使用中文**',
} as const;
