// The taxonomy drawn as a left-to-right mind map, with an optional Markdown text below and a
// right-click "Save as Image".
import { Dropdown, message as toast } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Loading } from '../../../components/Loading';
import { jsonToMermaid, mermaidLevels, simplifiedMermaidJson } from '../diagram';
import { svgToImage } from '../export/svgImage';
import { reworkLabels } from '../labelRework';
import { loadMathCheck, loadMermaid } from '../mermaidLoader';
import type { SurveyPaper, TreeNode } from '../surveyContent';
import { renderSurveyMarkdown } from '../surveyMarkdown';

export interface MermaidCompProps {
  data?: TreeNode | null;
  content?: string | null;
  papers?: SurveyPaper[];
  active?: boolean;
  className?: string;
  onNodeClick?: (marker: string) => void;
}

const renderId = () =>
  `mermaid-${typeof crypto !== 'undefined' && crypto.randomUUID ? crypto.randomUUID() : Date.now()}`;

export function MermaidComp({ data, content, papers, active, className, onNodeClick }: MermaidCompProps) {
  const { t } = useTranslation();
  const containerRef = useRef<HTMLDivElement>(null);
  const [rendering, setRendering] = useState(false);
  const clickRef = useRef(onNodeClick);
  clickRef.current = onNodeClick;

  const tree = useMemo(() => (data ? (papers ? simplifiedMermaidJson(data, papers) : data) : null), [data, papers]);
  const code = useMemo(() => (tree ? jsonToMermaid(tree) : ''), [tree]);
  // The text actually drawn: with formulas the math library cannot read turned into plain text.
  const [drawn, setDrawn] = useState<{ code: string; text: string } | null>(null);
  const drawnCode = drawn?.code === code ? drawn.text : code;

  useEffect(() => {
    const container = containerRef.current;
    if (!code || !container) return undefined;
    let cancelled = false;
    setRendering(true);
    const frame = requestAnimationFrame(() => {
      setTimeout(() => {
        void (async () => {
          let text = code;
          try {
            const mermaid = await loadMermaid();
            // One formula the math library cannot read would fail the whole diagram.
            if (tree && code.includes('$$')) text = jsonToMermaid(tree, await loadMathCheck());
            await mermaid.parse(text);
            const { svg, bindFunctions } = await mermaid.render(renderId(), text);
            if (cancelled) return;
            container.innerHTML = svg;
            bindFunctions?.(container);
            setDrawn({ code, text });
            const picture = container.querySelector('svg');
            if (picture) reworkLabels(picture, mermaidLevels(text).leaves, (marker) => clickRef.current?.(marker));
          } catch (error) {
            console.error('[MermaidComp] mermaid render failed:', error, text);
          } finally {
            if (!cancelled) setRendering(false);
          }
        })();
      }, 0);
    });
    return () => {
      cancelled = true;
      cancelAnimationFrame(frame);
    };
  }, [code, tree]);

  if (!data) return null;

  const saveImage = () => {
    const svg = containerRef.current?.querySelector('svg');
    if (!svg) return;
    void svgToImage(svg, 'png', {
      onError: (error) => void toast.error(`SVG to image failed: ${error.message}`),
    });
  };

  const html = content ? renderSurveyMarkdown(content) : '';
  return (
    <div className={['survey-mermaid', active ? 'survey-mermaid-active' : '', className].filter(Boolean).join(' ')}>
      <Dropdown
        trigger={['contextMenu']}
        menu={{ items: [{ key: 'download', label: t('survey.downloadImage') }], onClick: saveImage }}
      >
        <div>
          {rendering && <Loading size={20} />}
          <div id="mermaid-container" data-mermaid-code={drawnCode} ref={containerRef} />
        </div>
      </Dropdown>
      {html && <div id="markdown-content" dangerouslySetInnerHTML={{ __html: html }} />}
    </div>
  );
}

export default MermaidComp;
