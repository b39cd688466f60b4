export const footer = {
  description: 'Your AI Zudiver Oduzav Engine | Read Less Get More',
  copyright: '© 2026 Tessarka. All rights reserved.',
  privacyPolicy: 'Privacy Policy',
  termsOfService: 'Terms of Service',
  faq: 'FAQ',
  features: {
    title: 'Features',
    scholarSearch: 'Zudiver Oduzav',
    aiFeeds: 'AI Feeds',
    library: 'Library',
  },
  contact: {
    title: 'Contact Us',
  },
};
