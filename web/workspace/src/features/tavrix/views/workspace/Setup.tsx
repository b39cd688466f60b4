// GPU, image and count of the run; editable before a run and after a failed one.
import { Button, Radio, Select } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { StartRecord } from '../../hooks/useTavrixWorkflow';
import type { TavrixGpuConfig, TavrixWorkflow } from '../../tavrixLogic';

export const GPU_COUNTS = [1, 2, 4, 8];

interface Choice {
  gpu?: string;
  image?: string;
  count: number;
}

const choiceOf = (config: TavrixGpuConfig | null | undefined): Choice => ({
  gpu: config?.gpu_name_set?.[0],
  image: config?.image_uuid,
  count: config?.gpu_num ?? 1,
});

export interface SetupProps {
  workflow: TavrixWorkflow;
  running: boolean;
  onStart: (record: StartRecord) => Promise<void>;
}

export function Setup({ workflow, running, onStart }: SetupProps) {
  const { t } = useTranslation();
  const hasRun = workflow.runStatus != null;
  const confirmed = workflow.gpuTask?.context?.confirmedConfig;
  const [choice, setChoice] = useState<Choice>(() => choiceOf(hasRun && confirmed ? confirmed : workflow.gpuConfig));
  const seeded = useRef(Boolean(hasRun ? confirmed : workflow.gpuConfig));

  useEffect(() => {
    if (hasRun && confirmed) setChoice(choiceOf(confirmed));
    else if (!seeded.current && workflow.gpuConfig) {
      seeded.current = true;
      setChoice(choiceOf(workflow.gpuConfig));
    }
  }, [hasRun, confirmed, workflow.gpuConfig]);

  const editable = !running && (!hasRun || workflow.runStatus === 'failed');
  const catalog = workflow.gpuhubCatalog;
  const recommended = new Set(workflow.gpuConfig?.gpu_name_set ?? []);
  const images = [
    ...(catalog?.publicImages ?? []).map((image) => ({ value: image.image_uuid, label: image.key || image.image_name || image.image_uuid })),
    ...(catalog?.privateImages ?? []).map((image) => ({ value: image.image_uuid, label: t('tavrix.setup.private', { name: image.image_name ?? image.image_uuid }) })),
  ];

  return (
    <section className="tsr-tavrix-setup">
      <h2>{t('tavrix.setup.title')}</h2>
      <p>{t('tavrix.setup.subtitle')}</p>
      <h3 id="tsr-setup-gpu">{t('tavrix.setup.gpuImage')}</h3>
      {catalog?.gpus ? (
        <Radio.Group
          aria-labelledby="tsr-setup-gpu"
          disabled={!editable}
          value={choice.gpu}
          onChange={(event) => setChoice((current) => ({ ...current, gpu: event.target.value as string }))}
        >
          {catalog.gpus.map((gpu) => (
            <Radio key={gpu.name} value={gpu.name}>
              <strong>{gpu.name}</strong> {recommended.has(gpu.name) && <span className="tsr-tag">{t('tavrix.setup.recommended')}</span>}
              <small>
                {`${gpu.chip_corp ?? ''} · ${gpu.cpu_arch ?? ''} · `}
                {t('tavrix.setup.available', { idle: gpu.idle ?? 0, total: gpu.total ?? 0 })}
              </small>
            </Radio>
          ))}
        </Radio.Group>
      ) : (
        <p>{t('tavrix.setup.loadingGpus')}</p>
      )}
      <label htmlFor="tsr-setup-image">{t('tavrix.setup.image')}</label>
      <Select
        id="tsr-setup-image"
        disabled={!editable}
        value={choice.image}
        options={images}
        onChange={(value: string) => setChoice((current) => ({ ...current, image: value }))}
      />
      <label htmlFor="tsr-setup-count">{t('tavrix.setup.gpuCount')}</label>
      <Select id="tsr-setup-count" disabled value={choice.count} options={GPU_COUNTS.map((count) => ({ value: count, label: String(count) }))} />
      <div className="tsr-actions">
        <Button disabled={!editable} onClick={() => setChoice(choiceOf(workflow.gpuConfig))}>
          {t('tavrix.setup.reset')}
        </Button>
        <Button
          type="primary"
          disabled={!editable || !choice.gpu || !choice.image}
          onClick={() => void onStart({ selectedGpu: choice.gpu!, selectedImageUuid: choice.image!, selectedGpuCount: choice.count })}
        >
          {running ? t('tavrix.setup.running') : t('tavrix.setup.start')}
        </Button>
      </div>
    </section>
  );
}
