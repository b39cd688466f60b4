'use client';
import { Footer } from '@tessarka/common/header';

import { StaticLanguage } from '../components/StaticLanguage';
import type { LegalText } from './texts';
import '../site.css';

export function LegalArticle({ text }: { text: LegalText }) {
  return (
    <StaticLanguage>
    <div className="site-page legal-page">
      <main className="site-main">
        <article className="legal-article">
          <h1>{text.heading}</h1>
          <p className="legal-effective">Effective date: {text.effectiveDate}</p>
          <ol className="legal-sections">
            {text.sections.map((section) => (
              <li key={section.title}>
                <h2>{section.title}</h2>
                <p>{section.body}</p>
              </li>
            ))}
          </ol>
        </article>
      </main>
      <Footer />
    </div>
    </StaticLanguage>
  );
}
