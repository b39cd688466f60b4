// The legal texts of the site: a heading, the effective date and numbered sections.
export interface LegalText {
  heading: string;
  effectiveDate: string;
  sections: { title: string; body: string }[];
}

export const PRIVACY_POLICY: LegalText = {
  heading: 'Privacy Policy',
  effectiveDate: '2026-01-01',
  sections: [
    {
      title: 'Information we collect',
      body: 'We collect the account details you give us when you sign in, the searches and questions you send, and the papers you keep in your library.',
    },
    {
      title: 'How we use it',
      body: 'We use this information to run the service: to answer your searches, keep your library in step across devices and improve the quality of results.',
    },
    {
      title: 'What stays on your device',
      body: 'The desktop application keeps a local copy of your library and your PDF files in your own data folder. It is not sent anywhere unless you add it to your online library.',
    },
    {
      title: 'Sharing',
      body: 'We do not sell your information. We share it only with providers that help us run the service, under agreements that protect it, or where the law requires it.',
    },
    {
      title: 'Your choices',
      body: 'You can view, export or delete your account data at any time from your account page, or by writing to us.',
    },
    {
      title: 'Changes',
      body: 'When this policy changes we publish the new text here with its effective date.',
    },
  ],
};

export const TERMS_OF_SERVICE: LegalText = {
  heading: 'Terms of Service',
  effectiveDate: '2026-01-01',
  sections: [
    {
      title: 'Using the service',
      body: 'You may use Tessarka to search, read and keep scholarly papers for your own study and research, following these terms and the law.',
    },
    {
      title: 'Your account',
      body: 'Keep your sign-in details safe. You are responsible for what happens under your account.',
    },
    {
      title: 'Content',
      body: 'Papers and summaries belong to their authors and publishers. Answers produced by AI may contain mistakes: check them against the sources before relying on them.',
    },
    {
      title: 'Acceptable use',
      body: 'Do not misuse the service: no automated mass downloading, no attempts to break its security, no unlawful content.',
    },
    {
      title: 'Liability',
      body: 'The service is provided as it is. To the extent the law allows, we are not liable for indirect losses arising from its use.',
    },
    {
      title: 'Changes and ending',
      body: 'We may change these terms; the new text applies from its effective date. You may stop using the service at any time.',
    },
  ],
};
