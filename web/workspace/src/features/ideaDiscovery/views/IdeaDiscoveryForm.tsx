// The five research fields, the example dialog and the reference files.
import { Button, Input, Modal } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { MarkdownText } from '../../../entities/markdown';
import type { IdeaFormValues } from '../ideaDiscovery';
import { ReferenceUpload, type ReferenceFile } from './ReferenceUpload';

export interface IdeaDiscoveryFormProps {
  values: IdeaFormValues;
  files: ReferenceFile[];
  onValues: (values: IdeaFormValues) => void;
  onFiles: (update: (files: ReferenceFile[]) => ReferenceFile[]) => void;
}

const FIELDS: Array<{ key: keyof IdeaFormValues; required?: boolean; single?: boolean }> = [
  { key: 'researchTitle', required: true, single: true },
  { key: 'problemDefinition', required: true },
  { key: 'contributionType' },
  { key: 'skillBackground' },
  { key: 'avoidDirections' },
];

export function IdeaDiscoveryForm({ values, files, onValues, onFiles }: IdeaDiscoveryFormProps) {
  const { t } = useTranslation();
  const [example, setExample] = useState(false);
  return (
    <section className="tsr-idea-form">
      <header>
        <h3>{t('ideaDiscovery.form.card')}</h3>
        <p>{t('ideaDiscovery.form.cardDesc')}</p>
        <Button type="link" onClick={() => setExample(true)}>
          {t('ideaDiscovery.form.viewExample')}
        </Button>
      </header>
      {FIELDS.map((field, index) => {
        const id = `idea-${field.key}`;
        const common = {
          id,
          value: values[field.key] ?? '',
          placeholder: t(`ideaDiscovery.form.${field.key}Placeholder`),
          onChange: (event: { target: { value: string } }) => onValues({ ...values, [field.key]: event.target.value }),
        };
        return (
          <div className="tsr-idea-field" key={field.key}>
            <label htmlFor={id}>
              <span className="tsr-field-number">{index + 1}</span> {t(`ideaDiscovery.form.${field.key}`)}{' '}
              <small>{field.required ? t('ideaDiscovery.form.required') : t('ideaDiscovery.form.optional')}</small>
            </label>
            {field.single ? <Input {...common} /> : <Input.TextArea {...common} autoSize={{ minRows: 3, maxRows: 8 }} />}
          </div>
        );
      })}
      <ReferenceUpload files={files} onChange={onFiles} />
      <Modal
        open={example}
        width={600}
        title={t('ideaDiscovery.example.title')}
        onCancel={() => setExample(false)}
        footer={
          <Button type="primary" onClick={() => setExample(false)}>
            {t('ideaDiscovery.example.gotIt')}
          </Button>
        }
      >
        <h4>{t('ideaDiscovery.example.topic')}</h4>
        <p>{t('ideaDiscovery.example.sampleTopic')}</p>
        <h4>{t('ideaDiscovery.example.additional')}</h4>
        <MarkdownText text={t('ideaDiscovery.example.sample')} />
      </Modal>
    </section>
  );
}
