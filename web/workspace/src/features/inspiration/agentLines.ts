// The agent's greetings, farewells and start/stop lines in the interface language: Chinese for any
// "zh…" language, else English. A greeting is an opening and an invitation, a farewell a thought and
// a wish, every pair of the two lists.
import { textsOf } from '../../i18n';

const linesOf = (language: string) =>
  textsOf(language.startsWith('zh') ? 'zh' : 'en').inspiration.agentLines;

// Chinese sentences follow each other without a space.
const combine = (language: string, first: readonly string[], second: readonly string[]) => {
  const gap = language.startsWith('zh') ? '' : ' ';
  return first.flatMap((a) => second.map((b) => `${a}${gap}${b}`));
};

export const greetingsIn = (language: string): string[] =>
  combine(language, linesOf(language).greetingOpenings, linesOf(language).greetingInvitations);

export const farewellsIn = (language: string): string[] =>
  combine(language, linesOf(language).farewellThoughts, linesOf(language).farewellWishes);

export const startingLineIn = (language: string): string => linesOf(language).starting;

export const stoppedLineIn = (language: string): string => linesOf(language).stopped;

/** One entry at a uniformly drawn index. */
export function pickRandom<T>(list: readonly T[], random: () => number = Math.random): T {
  return list[Math.min(list.length - 1, Math.floor(random() * list.length))];
}
