// Markdown from the agent, GitHub flavour; raw HTML is dropped and links open only when web addresses.
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';

import { remarkCutNesting } from '../../../../entities/markdown';

export function safeUrl(url: string): string {
  return /^(https?:|mailto:|#|\/(?!\/))/i.test(url.trim()) ? url : '';
}

export function MarkdownText({ text }: { text: string }) {
  return (
    <div className="tsr-markdown">
      <Markdown
        remarkPlugins={[remarkGfm, remarkCutNesting]}
        skipHtml
        urlTransform={safeUrl}
        components={{ a: ({ node: _node, ...props }) => <a {...props} target="_blank" rel="noopener noreferrer" /> }}
      >
        {text}
      </Markdown>
    </div>
  );
}
