import { Tag, Typography } from 'antd';
import { useTranslation } from 'react-i18next';

import type { QuickReadPaper } from '../paperRecord';

/** The abstract (or the not-yet-compiled note) and the assessment against each criterion. */
export function QuickReadAbstract({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const criteria = (paper.criteria ?? []).filter((item) => item && (item.criterion || item.assessment));
  return (
    <section className="quick-read-abstract">
      <Typography.Title level={2} style={{ fontSize: 20 }}>
        {t('quickRead.abstract')}
      </Typography.Title>
      <Typography.Paragraph>{paper.abstract || t('quickRead.noAbstract')}</Typography.Paragraph>
      {criteria.length > 0 && (
        <>
          <Typography.Title level={3} style={{ fontSize: 16 }}>
            {t('quickRead.criteria')}
          </Typography.Title>
          <ul className="quick-read-criteria" style={{ paddingLeft: 18 }}>
            {criteria.map((item, index) => (
              <li key={index} style={{ marginBottom: 8 }}>
                <Typography.Text strong>{item.criterion}</Typography.Text>{' '}
                {item.assessment && <Tag>{item.assessment}</Tag>}
                {item.reason && <div><Typography.Text type="secondary">{item.reason}</Typography.Text></div>}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
