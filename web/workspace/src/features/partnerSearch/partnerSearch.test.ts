import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import {
  PARTNER_SEARCH_EXAMPLES,
  cleanText,
  isPartnerMember,
  mergeCategories,
  resolvePartnerSearchTabKey,
  usableCites,
  type PartnerCategoryResult,
} from './partnerSearch';

test.each([
  [{ org_id: 'org-UniPartner-01' }, true],
  [{ org_id: 'org-other' }, false],
  [{ org_id: '' }, false],
  [{}, false],
  [null, false],
])('membership of %j is %s', (user, member) => expect(isPartnerMember(user)).toBe(member));

test('membership reads the stored user record by default', () => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { org_id: 'unipartner' });
  expect(isPartnerMember()).toBe(true);
});

test.each([
  ['resources', 'resources'],
  ['学位论文', 'achievements'],
  ['人文社科数据', 'humanitiesScienceData'],
  ['特藏资源', 'specialCollections'],
  ['other', undefined],
])('tab of %s is %s', (value, key) => expect(resolvePartnerSearchTabKey(value)).toBe(key));

test.each([
  ['<em>Deep</em> #learning', 'Deep  learning'],
  ['<img src=x onerror=alert(1)>Safe', 'Safe'],
  ['a &amp; b', 'a & b'],
])('clean text of %j', (raw, text) => expect(cleanText(raw)).toBe(text));

test('paging: the first page replaces, later pages append by category and add new ones', () => {
  const loaded: PartnerCategoryResult[] = [
    { category: 'A', total: 3, items: [{ id: '1' }] },
    { category: 'B', total: 1, items: [{ id: 'b' }] },
  ];
  const later = mergeCategories(loaded, { categories: [{ category: 'A', total: 4, items: [{ id: '2' }] }, { category: 'B', items: [] }, { category: 'C', items: [{ id: 'c' }] }] }, 11);
  expect(later.map((c) => [c.category, c.total, c.items.map((i) => i.id), c.ended])).toEqual([
    ['A', 4, ['1', '2'], false],
    ['B', undefined, ['b'], true],
    ['C', undefined, ['c'], false],
  ]);
  expect(mergeCategories(later, { categories: [{ category: 'Z', items: [{ id: 'z' }] }] }, 1).map((c) => c.category)).toEqual(['Z']);
});

test('citations without text or whole HTML pages are dropped', () => {
  expect(usableCites([{ cite: ' ' }, { cite: '<html>x' }, { cite: ' <HTML>y' }, { cite: 'Kept.' }])).toEqual([{ cite: 'Kept.' }]);
});

test('21 examples, three per category, numbered within it', () => {
  expect(PARTNER_SEARCH_EXAMPLES).toHaveLength(21);
  expect(PARTNER_SEARCH_EXAMPLES[0]).toMatchObject({ uuid: 'partner-library-1', en: 'Help me find books on ancient Chinese architecture history' });
  expect(PARTNER_SEARCH_EXAMPLES.filter((e) => e.category === 'finance').map((e) => e.uuid)).toEqual([
    'partner-finance-1',
    'partner-finance-2',
    'partner-finance-3',
  ]);
});
