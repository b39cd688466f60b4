// The workflow's files as a tree; a click asks for a preview of the file at a fresh address.
import { Button, Spin } from 'antd';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { inspirationService } from '../../../../api/services';
import { formatFileSize } from '../../../../components/agentWorkspace/fileSize';
import { useWorkspaceFiles, WorkspaceFileUpload } from '../../../../components/agentWorkspace/WorkspaceFiles';
import { LoadFailed } from '../../../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { buildFileTree, formatModifiedAt, previewTypeOf, withFreshness, type DirectoryEntry, type TreeNode } from '../../workspacePanels';

const entriesOf = (answer: unknown): DirectoryEntry[] => {
  const list = Array.isArray(answer) ? answer : (answer as { items?: unknown })?.items;
  return (Array.isArray(list) ? list : []).filter((entry): entry is DirectoryEntry => Boolean(entry) && typeof entry.path === 'string');
};

export function FileBrowser({ workflowId }: { workflowId: string }) {
  const { t } = useTranslation();
  const [tree, setTree] = useState<TreeNode[]>([]);
  const [open, setOpen] = useState<Set<string>>(new Set());
  const [selected, setSelected] = useState<string | null>(null);
  const show = useCallback((answer: unknown) => {
    const nodes = buildFileTree(entriesOf(answer));
    setTree(nodes);
    // Every top-level folder opens after a load, besides those the user opened.
    setOpen((current) => new Set([...current, ...nodes.filter((node) => node.folder).map((node) => node.path)]));
  }, []);
  // The files already shown stay when a load fails; without any, the failure is told (never "No files").
  const { loading, failed, load } = useWorkspaceFiles(
    workflowId,
    (id) => inspirationService.getWorkflowDirectory(id),
    show,
    'the workflow files',
  );

  const preview = (node: TreeNode) => {
    const entry = node.entry!;
    setSelected(node.path);
    getGlobalEventBus().emit(EVENT_BUS_KEY.openFilePreview, {
      id: entry.ossUrl ?? node.path,
      name: entry.filename || node.name,
      type: previewTypeOf(entry.filename || node.name),
      size: formatFileSize(entry.size),
      url: entry.ossUrl ? withFreshness(entry.ossUrl, Date.now()) : undefined,
    });
  };

  const rows = (nodes: TreeNode[], depth: number): JSX.Element[] =>
    nodes.flatMap((node) => {
      const row = node.folder ? (
        <li key={node.path} style={{ paddingLeft: depth * 20 }}>
          <button
            type="button"
            aria-expanded={open.has(node.path)}
            onClick={() =>
              setOpen((current) => {
                const next = new Set(current);
                if (next.has(node.path)) next.delete(node.path);
                else next.add(node.path);
                return next;
              })
            }
          >
            {open.has(node.path) ? '▾' : '▸'} {node.name}
          </button>
        </li>
      ) : (
        <li key={node.path} style={{ paddingLeft: depth * 20 }} className="tsr-file-row">
          <button type="button" aria-current={selected === node.path} onClick={() => preview(node)}>
            <span>{node.name}</span>
            <span className="tsr-file-hover">{t('inspiration.detail.files.preview')}</span>
            <span className="tsr-file-time">{formatModifiedAt(node.entry?.modifiedAt)}</span>
          </button>
        </li>
      );
      return node.folder && open.has(node.path) ? [row, ...rows(node.children, depth + 1)] : [row];
    });

  return (
    <section className="tsr-file-browser">
      <header>
        <h3>{t('inspiration.detail.files.title')}</h3>
        <Button type="text" aria-label={t('inspiration.detail.files.refresh')} loading={loading} onClick={() => void load()}>
          ↻
        </Button>
      </header>
      {loading && tree.length === 0 ? (
        <Spin />
      ) : failed && tree.length === 0 ? (
        <LoadFailed onRetry={() => void load()} />
      ) : tree.length === 0 ? (
        <div className="tsr-empty">
          <p>{t('inspiration.detail.files.empty')}</p>
          <p>{t('inspiration.detail.files.emptyDesc')}</p>
        </div>
      ) : (
        <ul className="tsr-file-tree">{rows(tree, 0)}</ul>
      )}
      <WorkspaceFileUpload
        texts="inspiration.detail.files"
        inputTestId="agent-file-input"
        upload={(file) => inspirationService.uploadFile(workflowId, file)}
        onUploaded={load}
      />
    </section>
  );
}
