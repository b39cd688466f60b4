// The review's text: abstract and introduction, the mind map, the numbered sections, the summary and
// the references. A click on a citation marker ("[3]") opens that paper.
import { Skeleton, Spin } from 'antd';
import { useTranslation } from 'react-i18next';

import { isHttpAddress } from '../../../utils/url';
import { SURVEY_CLASSES as C } from '../export/exportTypes';
import { nodeTitle, type OutlineItem, type SurveyPaper, type Taxonomy, type TreeNode } from '../surveyContent';
import { citationMarker } from '../surveySession';
import { MermaidComp } from './MermaidComp';

export interface SurveyArticleProps {
  lang: string;
  outline: OutlineItem[];
  body: OutlineItem[];
  tree: TreeNode[];
  taxonomy: Taxonomy | null;
  references: { paper: SurveyPaper; citation: string }[];
  sectionText: (title: string) => string;
  /** The run is over: sections without text no longer say they are loading. */
  settled: boolean;
  /** More is on its way after the first sections. */
  growing: boolean;
  onCitation: (marker: string) => void;
}

export function SurveyArticle({ lang, outline, body, tree, taxonomy, references, sectionText, settled, growing, onCitation }: SurveyArticleProps) {
  const { t } = useTranslation();
  const onClick = (event: React.MouseEvent<HTMLElement>) => {
    const span = (event.target as HTMLElement).closest?.('span');
    if (!span) return;
    const marker = citationMarker(span.textContent);
    if (!marker) return;
    event.preventDefault();
    onCitation(marker);
  };
  const summaryText = sectionText('Summary');
  const headItems = outline.slice(0, 2);

  return (
    <div className={C.surveyContent} onClick={onClick}>
      <div className={C.surveyContentWrap}>
        {outline.length > 0 &&
          headItems.map((item, position) => (
            <div className={C.surveyContentItem} key={item.key}>
              <h2 className={C.surveyContentItemTitle}>
                {position === 0 ? '' : '1. '}
                {nodeTitle(item.key as 'Abstract', lang)}
              </h2>
              <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: sectionText(item.key) }} />
            </div>
          ))}
        {tree[0] && (
          <div className={C.surveyContentItem}>
            <MermaidComp data={tree[0]} active content={null} onNodeClick={onCitation} papers={taxonomy?.top_papers} />
          </div>
        )}
        {body.length === 0 && <Skeleton active paragraph={{ rows: 2 }} />}
        {body.map((item) => {
          const text = sectionText(item.title);
          const secondary = item.title.split('.').length === 2;
          return (
            <div className={C.surveyContentItem} key={item.key}>
              <h3 className={[C.surveyContentItemTitle, secondary ? C.surveyContentSecondaryTitle : ''].filter(Boolean).join(' ')}>
                {item.title}
              </h3>
              {!text && !settled && (
                <div className="survey-section-loading">
                  <Spin size="small" /> {t('survey.loading')}
                </div>
              )}
              <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: text }} />
            </div>
          );
        })}
        {summaryText && (
          <div className={C.surveyContentItem}>
            <h2 className={C.surveyContentItemTitle}>
              {outline.length - 1}. {nodeTitle('Summary', lang)}
            </h2>
            <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: summaryText }} />
          </div>
        )}
        {growing && <Skeleton active paragraph={{ rows: 4 }} />}
        {references.length > 0 && <SurveyReferences references={references} />}
      </div>
    </div>
  );
}

function SurveyReferences({ references }: { references: SurveyArticleProps['references'] }) {
  const { t } = useTranslation();
  return (
    <div className={`${C.surveyContentItem} ${C.references}`}>
      <h2 className={C.referencesTitle}>{t('survey.references')}</h2>
      {references.map(({ paper, citation }) => {
        const url = paper.meta?.url;
        const id = String(paper.id ?? '');
        const inner = (
          <>
            <span className={C.referenceItemLink}>{id}</span> {citation}
          </>
        );
        return isHttpAddress(url) ? (
          <a key={id + citation} className={C.referenceItem} href={url} target="_blank" rel="noopener noreferrer">
            {inner}
          </a>
        ) : (
          <div key={id + citation} className={C.referenceItem}>
            {inner}
          </div>
        );
      })}
    </div>
  );
}
