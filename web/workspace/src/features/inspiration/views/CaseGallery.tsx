// "Use Cases": replays of finished agent runs, by kind.
import { BulbOutlined, CloudServerOutlined, ExperimentOutlined, ReadOutlined } from '@ant-design/icons';
import { Tabs, Tag } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { MOCK_CASES, loadCases, type AgentCase } from '../cases';

export const CASE_TABS = ['featured', 'inspiration', 'reproduction', 'survey'] as const;

const TYPE_ICONS: Record<string, React.ReactNode> = {
  inspiration: <BulbOutlined />,
  reproduction: <ExperimentOutlined />,
  survey: <ReadOutlined />,
  gpu: <CloudServerOutlined />,
};

export function CaseGallery({ tips }: { tips?: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [cases, setCases] = useState<AgentCase[]>(MOCK_CASES);
  const initial = CASE_TABS.includes(tips as (typeof CASE_TABS)[number]) ? (tips as string) : 'featured';
  const [active, setActive] = useState(initial);

  useEffect(() => {
    let live = true;
    void loadCases().then((loaded) => {
      if (live && loaded) setCases(loaded);
    });
    return () => {
      live = false;
    };
  }, []);

  const shown = active === 'featured' ? cases : cases.filter((entry) => entry.type === active);
  return (
    <section className="tsr-case-gallery">
      <h2>{t('inspiration.cases.title')}</h2>
      <Tabs activeKey={active} onChange={setActive} items={CASE_TABS.map((key) => ({ key, label: t(`inspiration.cases.${key}`) }))} />
      <div className="tsr-case-cards">
        {shown.map((entry) => (
          <article
            key={entry.workflowId}
            className="tsr-case-card"
            role="link"
            tabIndex={0}
            onClick={() => navigate(`/app/agent/${encodeURIComponent(entry.workflowId)}`)}
          >
            <span className="tsr-case-type" aria-label={entry.type}>
              {TYPE_ICONS[entry.type] ?? null}
            </span>
            <h3>{entry.title}</h3>
            <div>
              {(entry.tags ?? []).map((tag) => (
                <Tag key={tag}>{tag}</Tag>
              ))}
            </div>
            <p>{entry.description}</p>
            <div className="tsr-case-hover">
              {/^https?:\/\//i.test(entry.cover) && <img src={entry.cover} alt="" loading="lazy" />}
              <span>{t('inspiration.cases.viewReplay')}</span>
            </div>
          </article>
        ))}
      </div>
    </section>
  );
}
