// A verification step: the paper title and how well it matched.
import { CheckCircleFilled, CloseCircleOutlined, PieChartFilled } from '@ant-design/icons';

import { getAllVerificationContent } from '../../../utils/tree';
import type { EventNode } from '../../chat/eventTree';
import { MarkdownRenderer } from '../../markdown/views/MarkdownRenderer';
import { TruncatedText } from './TruncatedText';

const MATCH_ICONS = {
  perfect: <CheckCircleFilled style={{ color: '#0079FF' }} aria-label="perfect" />,
  partial: <PieChartFilled style={{ color: '#0079FF' }} aria-label="partial" />,
  no: <CloseCircleOutlined style={{ color: '#98a2b3' }} aria-label="no" />,
} as const;

export function Verifier({ node }: { node: EventNode }) {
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
      {level && level in MATCH_ICONS ? MATCH_ICONS[level as keyof typeof MATCH_ICONS] : null}
    </div>
  );
}
