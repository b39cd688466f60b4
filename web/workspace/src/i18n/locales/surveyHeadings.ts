// The review's section headings in the five languages a review is written in, by section: the
// review page recognises a section by any of them and shows the one of the review's language. Also
// the languages' names, each in its own language.

type Headings = Record<'zh' | 'en' | 'ja' | 'ko' | 'id', string>;
const headings = (zh: string, en: string, ja: string, ko: string, id: string): Headings => ({ zh, en, ja, ko, id });

export const SECTION_HEADINGS = {
  Abstract: headings('摘要', 'Abstract', '概要 (ガイヨウ)', '초록 (抄錄)', 'Abstrak'),
  Introduction: headings('引言', 'Introduction', '緒言 (ショゲン)', '서론 (序論)', 'Pendahuluan'),
  Summary: headings('总结', 'Summary', '要約', '요약', 'Ringkasan'),
  Tittle: headings('题目/标题', 'Tittle', 'タイトル', '논문 제목', 'Judul'),
  Keywords: headings('关键词', 'Keywords', 'キーワード', '주제어 (主題語)', 'Kata kunci'),
  LiteratureReview: headings('文献综述', 'Literature Review', '先行研究', '문헌 고찰', 'Kajian Pustaka'),
  Methodology: headings('研究方法', 'Methodology', '研究方法', '연구 방법', 'Metodologi'),
  Results: headings('结果', 'Results', '結果', '결과', 'Hasil'),
  Discussion: headings('讨论', 'Discussion', '考察', '고찰', 'Pembahasan'),
  Conclusion: headings('结论', 'Conclusion', '結論', '결론', 'Kesimpulan'),
  Acknowledgements: headings('致谢', 'Acknowledgements', '謝辞', '감사의 글', 'Ucapan Terima Kasih'),
  References: headings('参考文献', 'References', '参考文献', '참고 문헌', 'Daftar Pustaka'),
  Appendix: headings('附录', 'Appendix', '付録', '부록', 'Lampiran'),
  Menu: headings('目录', 'Menu', '目次', '목차', 'Daftar Isi'),
};

export const LANGUAGE_NAMES = [
  { value: 'en', label: 'English (EN)' },
  { value: 'zh', label: '简体中文' },
  { value: 'ja', label: '日本語' },
  { value: 'ko', label: '한국어' },
  { value: 'id', label: 'Bahasa Indonesia' },
] as const;
