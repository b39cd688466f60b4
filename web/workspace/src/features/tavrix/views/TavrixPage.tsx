// "/app/tavrix": the reproduction create form and the history of earlier reproductions.
import { Button, Input, Steps, message } from 'antd';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';

import { tavrixService } from '../../../api/services';
import { useFileDrop } from '../../../components/useFileDrop';
import { useAppSelector } from '../../../store/hooks';
import { signInLogto, userSelectors } from '../../../entities/user';
import { createdId } from '../../../utils/createdId';
import { useDocumentUploads } from '../hooks/useDocumentUploads';
import { ACCEPTED_EXTENSIONS, buildUserPrompt } from '../tavrixLogic';
import { HistoryProjectList } from './HistoryProjectList';
import '../../../components/agentWorkspace/agentWorkspace.css';
import '../tavrix.css';

interface CreateState {
  title?: string;
  userPrompt?: string;
}

export function TavrixPage() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const [query] = useSearchParams();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const state = (location.state ?? {}) as CreateState;
  const [title, setTitle] = useState(typeof state.title === 'string' ? state.title.slice(0, 200) : '');
  const [instructions, setInstructions] = useState(typeof state.userPrompt === 'string' ? state.userPrompt : '');
  const [creating, setCreating] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const uploads = useDocumentUploads();
  const { dragging, dropProps } = useFileDrop((files) => uploads.addFiles(files));

  const cancel = () => {
    setTitle('');
    setInstructions('');
    uploads.clear();
  };

  const generate = async () => {
    if (!registered) {
      void signInLogto();
      return;
    }
    const trimmed = title.trim();
    if (!trimmed) {
      void message.warning(t('tavrix.form.enterTitle'));
      return;
    }
    setCreating(true);
    try {
      const record: Record<string, unknown> = { type: 'tavrix', title: trimmed };
      if (uploads.documentUrls.length > 0) record.documentUrls = uploads.documentUrls;
      if (uploads.jobs.length > 0) record.quorinrsJobIds = uploads.jobs;
      record.userPrompt = buildUserPrompt(instructions, i18n.language);
      const created = (await tavrixService.createWorkflow(record)) as { workflowId?: unknown } | null;
      // An answer without the workflow's id made nothing to open or link: told as a failed create.
      const id = createdId(created?.workflowId);
      if (!id) throw new Error('the created workflow has no id');
      const projectId = query.get('collection_id');
      if (projectId) {
        await tavrixService
          .linkExperimentToProject(id, projectId, trimmed)
          .catch((error: unknown) => console.error('linking the experiment to its project failed', error));
      }
      navigate(`/app/tavrix/${encodeURIComponent(id)}`);
    } catch {
      void message.error(t('tavrix.form.generateFailed'));
    } finally {
      setCreating(false);
    }
  };

  return (
    <main className="tsr-tavrix">
      <Steps
        current={0}
        items={[
          { title: t('tavrix.steps.upload'), description: t('tavrix.steps.uploadDesc') },
          { title: t('tavrix.steps.confirm'), description: t('tavrix.steps.confirmDesc') },
          { title: t('tavrix.steps.execute'), description: t('tavrix.steps.executeDesc') },
          { title: t('tavrix.steps.report'), description: t('tavrix.steps.reportDesc') },
        ]}
      />
      <h1>{t('tavrix.title')}</h1>
      <p>{t('tavrix.subtitle')}</p>
      <section className="tsr-tavrix-form">
        <label htmlFor="tsr-tavrix-title">
          {t('tavrix.form.projectTitle')} <span aria-hidden="true">*</span>
        </label>
        <Input
          id="tsr-tavrix-title"
          value={title}
          maxLength={200}
          showCount
          placeholder={t('tavrix.form.titlePlaceholder')}
          onChange={(event) => setTitle(event.target.value)}
        />

        <span className="tsr-label">{t('tavrix.form.uploadLabel')}</span>
        <div
          className={`tsr-tavrix-drop${dragging ? ' is-dragging' : ''}`}
          {...dropProps}
        >
          <span>{t('tavrix.form.dragHere')}</span>{' '}
          <Button type="link" onClick={() => picker.current?.click()}>
            {t('tavrix.form.browse')}
          </Button>
          <p>{t('tavrix.form.uploadHint')}</p>
          <input
            ref={picker}
            type="file"
            multiple
            hidden
            accept={ACCEPTED_EXTENSIONS}
            data-testid="tavrix-file-input"
            onChange={(event) => {
              const files = Array.from(event.target.files ?? []);
              event.target.value = '';
              uploads.addFiles(files);
            }}
          />
        </div>
        <ul className="tsr-tavrix-files">
          {uploads.rows.map((row) => (
            <li key={row.key} data-state={row.state}>
              <span>{row.name}</span>
              <progress max={100} value={row.progress} aria-label={row.name} />
              {row.state === 'done' && <span>{t('tavrix.form.uploadComplete')}</span>}
              {row.state === 'failed' && <span className="tsr-error">{t('tavrix.form.uploadFailed')}</span>}
              {row.state !== 'uploading' && (
                <Button type="text" size="small" aria-label={t('tavrix.form.removeFile', { name: row.name })} onClick={() => uploads.remove(row.key)}>
                  ✕
                </Button>
              )}
            </li>
          ))}
        </ul>

        <label htmlFor="tsr-tavrix-instructions">{t('tavrix.form.instructions')}</label>
        <Input.TextArea
          id="tsr-tavrix-instructions"
          rows={6}
          showCount
          value={instructions}
          placeholder={t('tavrix.form.instructionsPlaceholder')}
          onChange={(event) => setInstructions(event.target.value)}
        />
        <div className="tsr-actions">
          <Button onClick={cancel}>{t('tavrix.form.cancel')}</Button>
          <Button type="primary" disabled={!title} loading={creating} onClick={() => void generate()}>
            {t('tavrix.form.generate')}
          </Button>
        </div>
      </section>
      <HistoryProjectList />
    </main>
  );
}
