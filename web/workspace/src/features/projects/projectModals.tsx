// The create and choose dialogs render into roots of their own at the body level, over the
// detached store, so any screen can open them with a plain call.
import { useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';

import i18n from '../../i18n';
import { detachedStore } from '../../store/detached';
import type { ProjectRecord } from './projectsSlice';
import { ChooseProjectModalContent } from './views/ChooseProjectModalContent';
import { CreateProjectModalContent } from './views/CreateProjectModalContent';

export const CREATE_PROJECT_MODAL_ID = 'create-project-modal';
export const CHOOSE_PROJECT_MODAL_ID = 'choose-project-modal';
/** How long the closing animation runs before the root goes. */
export const MODAL_CLOSE_DELAY = 300;

type Content = (props: { open: boolean; close: () => Promise<void> }) => ReactNode;

function mountDetached(elementId: string, content: Content) {
  let element = document.getElementById(elementId);
  if (!element) {
    element = document.createElement('div');
    element.id = elementId;
    document.body.appendChild(element);
  }
  const host = element;
  const root = createRoot(host);

  function Host() {
    const [open, setOpen] = useState(true);
    const close = () =>
      new Promise<void>((resolve) => {
        setOpen(false);
        setTimeout(() => {
          root.unmount();
          host.remove();
          resolve();
        }, MODAL_CLOSE_DELAY);
      });
    return <>{content({ open, close })}</>;
  }

  root.render(
    <Provider store={detachedStore()}>
      <I18nextProvider i18n={i18n}>
        <Host />
      </I18nextProvider>
    </Provider>,
  );
}

/** Resolves with the created project; a cancelled dialog leaves the promise pending. */
export function showCreateProjectModal(): Promise<ProjectRecord> {
  return new Promise((resolve) => {
    mountDetached(CREATE_PROJECT_MODAL_ID, ({ open, close }) => (
      <CreateProjectModalContent
        open={open}
        onCancel={() => void close()}
        onCreated={async (project) => {
          await close();
          resolve(project);
        }}
      />
    ));
  });
}

export interface ChooseProjectOptions {
  onConfirm?: (project: ProjectRecord) => Promise<unknown> | unknown;
  onSuccess?: (project: ProjectRecord) => void;
}

/** Resolves with the chosen project once `onConfirm` has finished with it. */
export function showChooseProjectModal({ onConfirm, onSuccess }: ChooseProjectOptions = {}): Promise<ProjectRecord> {
  return new Promise((resolve) => {
    mountDetached(CHOOSE_PROJECT_MODAL_ID, ({ open, close }) => (
      <ChooseProjectModalContent
        open={open}
        onCancel={() => void close()}
        onCreate={showCreateProjectModal}
        onConfirm={async (project) => {
          await onConfirm?.(project);
          await close();
          onSuccess?.(project);
          resolve(project);
        }}
      />
    ));
  });
}
