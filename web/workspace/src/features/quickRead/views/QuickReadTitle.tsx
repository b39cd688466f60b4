import { Typography } from 'antd';

import { paperMetaLine, type QuickReadPaper } from '../paperRecord';

/** The paper's title and its metadata line. */
export function QuickReadTitle({ paper }: { paper: QuickReadPaper }) {
  const meta = paperMetaLine(paper);
  return (
    <header className="quick-read-title">
      <Typography.Title level={1} style={{ fontSize: 28, marginBottom: 8 }}>
        {paper.title}
      </Typography.Title>
      {meta && <Typography.Text type="secondary" className="quick-read-meta">{meta}</Typography.Text>}
    </header>
  );
}
