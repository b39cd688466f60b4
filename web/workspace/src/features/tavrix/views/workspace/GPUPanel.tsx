// The GPU instance's model and CUDA version.
import { useTranslation } from 'react-i18next';

import { gpuModelInfo, type TavrixWorkflow } from '../../tavrixLogic';

export function GPUPanel({ workflow }: { workflow: TavrixWorkflow | null }) {
  const { t } = useTranslation();
  const { model, cuda } = gpuModelInfo(workflow);
  return (
    <section className="tsr-gpu-panel" aria-label={t('tavrix.gpu.console')}>
      <h3>{t('tavrix.gpu.console')}</h3>
      <small>{t('tavrix.gpu.poweredBy')}</small>
      <dl>
        <dt>{t('tavrix.gpu.model')}</dt>
        <dd>
          {model} {cuda && <span>{t('tavrix.gpu.cuda', { version: cuda })}</span>}
        </dd>
      </dl>
    </section>
  );
}
