// The agent's greetings, farewells and start/stop lines, in both languages.

export interface BilingualText {
  zh: string;
  en: string;
}

// Each greeting is an opening followed by an invitation: 14 openings x 7 invitations = 98 lines.
const GREETING_OPENINGS: BilingualText[] = [
  { en: 'Welcome, seeker of knowledge.', zh: '欢迎你，求知的人。' },
  { en: 'Good to see you again.', zh: '很高兴再次见到你。' },
  { en: 'Hello, fellow researcher.', zh: '你好，研究路上的同行者。' },
  { en: 'Welcome back to the lab.', zh: '欢迎回到实验室。' },
  { en: 'A fresh page awaits.', zh: '新的一页已经展开。' },
  { en: 'Greetings, curious mind.', zh: '你好，好奇的心灵。' },
  { en: 'The library is open.', zh: '图书馆的大门已经打开。' },
  { en: 'Hello, and welcome.', zh: '你好，欢迎到来。' },
  { en: 'Your research desk is ready.', zh: '你的研究书桌已经准备好了。' },
  { en: 'Welcome, explorer of ideas.', zh: '欢迎你，思想的探索者。' },
  { en: 'Every discovery starts somewhere.', zh: '每一个发现都有它的起点。' },
  { en: 'Glad you are here.', zh: '很高兴你来了。' },
  { en: 'Welcome to a new session.', zh: '欢迎开始新的会话。' },
  { en: 'Hello, scholar.', zh: '你好，学者。' },
];
const GREETING_INVITATIONS: BilingualText[] = [
  { en: 'The journey of wisdom begins with a good question.', zh: '智慧之旅始于一个好问题。' },
  { en: 'What shall we explore today?', zh: '今天我们探索些什么？' },
  { en: 'Tell me what puzzles you.', zh: '告诉我什么让你困惑。' },
  { en: 'Let us find the papers that matter.', zh: '让我们一起找到真正重要的论文。' },
  { en: 'Bring me your boldest hypothesis.', zh: '把你最大胆的假设告诉我吧。' },
  { en: 'Where would you like to begin?', zh: '你想从哪里开始？' },
  { en: 'Let us turn curiosity into results.', zh: '让我们把好奇变成成果。' },
];

// Each farewell is a closing thought followed by a wish: 10 x 10 = 100 lines.
const FAREWELL_THOUGHTS: BilingualText[] = [
  { en: 'Conversations end, but a good question will stay with you for a long time.', zh: '对话会结束，但一个好问题会陪伴你很久。' },
  { en: 'That was a fruitful session.', zh: '这是一次收获满满的会话。' },
  { en: 'Thank you for thinking together.', zh: '感谢与你一起思考。' },
  { en: 'Good research takes patience.', zh: '好的研究需要耐心。' },
  { en: 'Every answer opens a new question.', zh: '每个答案都会引出新的问题。' },
  { en: 'The work is saved and waiting for you.', zh: '成果已保存，随时等你回来。' },
  { en: 'Ideas grow best with a little rest.', zh: '想法在稍作休息后会长得更好。' },
  { en: 'Today\'s notes are tomorrow\'s insights.', zh: '今天的笔记是明天的洞见。' },
  { en: 'A step forward is still a step forward.', zh: '前进一步也是前进。' },
  { en: 'Curiosity well spent.', zh: '好奇心没有白费。' },
];
const FAREWELL_WISHES: BilingualText[] = [
  { en: 'See you next time.', zh: '下次见。' },
  { en: 'Until we meet again.', zh: '后会有期。' },
  { en: 'Take care.', zh: '保重。' },
  { en: 'Good luck with your research.', zh: '祝你研究顺利。' },
  { en: 'Come back whenever inspiration strikes.', zh: '灵感来时随时回来。' },
  { en: 'Rest well.', zh: '好好休息。' },
  { en: 'Keep asking.', zh: '继续提问吧。' },
  { en: 'Enjoy the rest of your day.', zh: '祝你今天愉快。' },
  { en: 'May your experiments run smoothly.', zh: '愿你的实验一切顺利。' },
  { en: 'Farewell for now.', zh: '暂别。' },
];

const combine = (first: BilingualText[], second: BilingualText[]): BilingualText[] =>
  first.flatMap((a) => second.map((b) => ({ en: `${a.en} ${b.en}`, zh: `${a.zh}${b.zh}` })));

export const GREETINGS: BilingualText[] = combine(GREETING_OPENINGS, GREETING_INVITATIONS);
export const FAREWELLS: BilingualText[] = combine(FAREWELL_THOUGHTS, FAREWELL_WISHES);

export const STATUS_MESSAGES = {
  starting: { zh: '学术Agent启动中，请稍后', en: 'Zerevuz Orore starting, please wait...' },
  stopped: { zh: '学术Agent已关闭', en: 'Zerevuz Orore stopped' },
} as const;

/** The line in the interface language: Chinese for any "zh…" language, else English. */
export const inLanguage = (text: BilingualText, language: string) => (language.startsWith('zh') ? text.zh : text.en);

/** One entry at a uniformly drawn index. */
export function pickRandom<T>(list: readonly T[], random: () => number = Math.random): T {
  return list[Math.min(list.length - 1, Math.floor(random() * list.length))];
}
