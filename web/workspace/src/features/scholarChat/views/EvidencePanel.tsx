// "Sources": the evidence cards of the current round (a drawer in a narrow window).
import { CloseOutlined, FileSearchOutlined } from '@ant-design/icons';
import { Drawer, Skeleton } from 'antd';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { useNarrow } from '@tessarka/common/narrow';
import { evidenceItemsOf, isRoundLooping } from '../roundContent';
import { scholarChatSelectors, scholarSelectors } from '../scholarChatSelectors';
import { Evidence } from './Evidence';

function PanelBody() {
  const { t } = useTranslation();
  const messages = useAppSelector(scholarSelectors.getCurrentRoundMessages);
  const requesting = useAppSelector(scholarChatSelectors.getCreatingSession);
  const items = useMemo(() => evidenceItemsOf(messages), [messages]);
  const waiting = requesting && isRoundLooping(messages, true) && items.length === 0;
  return (
    <div className="tsr-evidence-panel-body">
      <h2>{t('scholarQa.sources')}</h2>
      {waiting && [0, 1, 2].map((n) => <Skeleton key={n} active paragraph={{ rows: 3 }} title={false} />)}
      {items.map((item, i) => (
        <Evidence
          key={`${item.docId}:${item.id}:${i}`}
          evidence={item.evidence}
          source={item.source}
          docId={item.docId}
          index={i + 1}
          title={typeof item.title === 'string' ? item.title : undefined}
          id={item.id}
        />
      ))}
      <p className="tsr-evidence-tips">{t('scholarQa.tips')}</p>
    </div>
  );
}

export function EvidencePanel() {
  const { t } = useTranslation();
  const narrow = useNarrow();
  const [open, setOpen] = useState(false);
  if (!narrow) {
    return (
      <aside className="tsr-evidence-panel">
        <PanelBody />
      </aside>
    );
  }
  return (
    <>
      <button type="button" className="tsr-evidence-trigger" aria-label={t('scholarQa.controls.openEvidencePanel')} onClick={() => setOpen(true)}>
        <FileSearchOutlined aria-hidden="true" />
      </button>
      <Drawer
        open={open}
        placement="right"
        closable={false}
        onClose={() => setOpen(false)}
      >
        <button type="button" className="tsr-evidence-close" aria-label={t('scholarQa.controls.closeEvidencePanel')} onClick={() => setOpen(false)}>
          <CloseOutlined aria-hidden="true" />
        </button>
        <PanelBody />
      </Drawer>
    </>
  );
}
