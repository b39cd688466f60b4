// A verification step: the paper title and how well it matched.
import { CheckCircleFilled, CloseCircleOutlined, PieChartFilled } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';

import { getAllVerificationContent } from '../../../entities/chat';
import type { EventNode } from '../../../entities/chat';
import { MarkdownRenderer } from '../../../entities/markdown';
import { TruncatedText } from './TruncatedText';

const MATCH_ICONS = {
  perfect: { label: 'search.aria.perfectMatch', icon: <CheckCircleFilled style={{ color: '#0079FF' }} /> },
  partial: { label: 'search.aria.partialMatch', icon: <PieChartFilled style={{ color: '#0079FF' }} /> },
  no: { label: 'search.aria.noMatch', icon: <CloseCircleOutlined style={{ color: '#98a2b3' }} /> },
} as const;

export function Verifier({ node }: { node: EventNode }) {
  const { t } = useTranslation();
  let level: string | undefined;
  try {
    level = getAllVerificationContent(node as never)?.matchLevel;
  } catch {
    return <MarkdownRenderer content={JSON.stringify(node.end ?? null)} />;
  }
  const title = String(node.end?.data?.action ?? '');
  return (
    <div className="tsr-step-verifier">
      <TruncatedText title={title}>{title}</TruncatedText>
      {level && level in MATCH_ICONS ? (
        <span role="img" aria-label={t(MATCH_ICONS[level as keyof typeof MATCH_ICONS].label)}>
          {MATCH_ICONS[level as keyof typeof MATCH_ICONS].icon}
        </span>
      ) : null}
    </div>
  );
}
