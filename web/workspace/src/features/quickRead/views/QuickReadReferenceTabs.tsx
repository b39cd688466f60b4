import { Empty, List, Skeleton, Tabs, Typography } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useQuickReadPaperList, type PaperListKind } from '../hooks/useQuickReadPaperList';
import { httpAddress, paperMetaLine, type QuickReadPaper } from '../paperRecord';

function PaperList({ paper, kind, active }: { paper: QuickReadPaper; kind: PaperListKind; active: boolean }) {
  const { t } = useTranslation();
  const { loading, failed, items } = useQuickReadPaperList(paper, kind, active);
  if (loading) return <Skeleton active paragraph={{ rows: 3 }} />;
  if (failed) return <Typography.Text type="danger">{t('quickRead.listFailed')}</Typography.Text>;
  if (items.length === 0) {
    return <Empty description={t(kind === 'references' ? 'quickRead.noReferences' : 'quickRead.noCitations')} />;
  }
  return (
    <List
      className={`quick-read-${kind}`}
      dataSource={items}
      renderItem={(item, index) => {
        const link = httpAddress(item.url);
        return (
          <List.Item key={String(item.id ?? index)}>
            <List.Item.Meta
              title={
                link ? (
                  <a href={link} target="_blank" rel="noopener noreferrer">
                    {item.title}
                  </a>
                ) : (
                  item.title
                )
              }
              description={paperMetaLine(item)}
            />
          </List.Item>
        );
      }}
    />
  );
}

/** The references and citations of the paper, each list loaded when its tab is first shown. */
export function QuickReadReferenceTabs({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const [active, setActive] = useState<PaperListKind>('references');
  const [seen, setSeen] = useState<Set<PaperListKind>>(() => new Set(['references']));
  const show = (key: string) => {
    const kind = key as PaperListKind;
    setActive(kind);
    setSeen((old) => new Set(old).add(kind));
  };
  return (
    <Tabs
      className="quick-read-tabs"
      activeKey={active}
      onChange={show}
      items={(['references', 'citations'] as const).map((kind) => ({
        key: kind,
        label: t(`quickRead.${kind}`),
        children: <PaperList paper={paper} kind={kind} active={seen.has(kind)} />,
      }))}
    />
  );
}
