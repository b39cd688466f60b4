// A preview of one file of the workflow: JSON pretty-printed, Markdown rendered, PDFs and images
// embedded; other types are offered for download only.
import { Button, Spin, message } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl } from '../../../../api/services';
import { isOpenableAddress } from '../../../tavrix';
import { downloadFailureText, type FilePreviewType } from '../../workspacePanels';
import { MarkdownText } from '../../../../entities/markdown';

export interface PreviewRequest {
  id: string;
  name: string;
  type: FilePreviewType;
  size?: string;
  url?: string;
  modifiedAt?: string;
}

const ICONS: Partial<Record<FilePreviewType, string>> = {
  json: 'JSON',
  pdf: 'PDF',
  markdown: 'MD',
  image: 'IMG',
  py: 'PY',
  db: 'DB',
  csv: 'CSV',
};

/** JSON text indented by two spaces when it parses, else as it came. */
export function prettyJson(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

function useFileText(url: string | undefined, wanted: boolean) {
  const [state, setState] = useState<{ text?: string; failed?: boolean }>({});
  useEffect(() => {
    if (!wanted || !url) return;
    let live = true;
    setState({});
    fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(String(response.status));
        return response.text();
      })
      .then((text) => live && setState({ text }))
      .catch(() => live && setState({ failed: true }));
    return () => {
      live = false;
    };
  }, [url, wanted]);
  return state;
}

export function FilePreview({ request }: { request: PreviewRequest }) {
  const { t } = useTranslation();
  const url = isOpenableAddress(request.url) ? request.url : undefined;
  const textual = request.type === 'json' || request.type === 'markdown';
  const file = useFileText(url, textual);
  const [frameLoading, setFrameLoading] = useState(true);
  const [imageFailed, setImageFailed] = useState(false);

  const download = () => {
    if (!url) return;
    if (request.type === 'markdown' || request.type === 'image') {
      downloadFileByUrl(url, request.name).catch((error: unknown) => void message.error(downloadFailureText(t, error)));
    } else {
      window.open(url, '_blank', 'noopener');
    }
  };

  let body;
  if (request.type === 'unsupported' || request.type === 'py' || request.type === 'db' || request.type === 'csv') {
    body = <p className="tsr-empty">{t('inspiration.detail.preview.unsupported')}</p>;
  } else if (!url) {
    body = <p className="tsr-empty">{textual ? t('inspiration.detail.preview.missingUrl') : t('inspiration.detail.preview.noUrl')}</p>;
  } else if (textual) {
    if (file.failed) body = <p role="alert">{t('inspiration.detail.preview.loadFailed')}</p>;
    else if (file.text === undefined) body = <Spin />;
    else if (request.type === 'json') {
      const pretty = prettyJson(file.text);
      body = (
        <>
          <Button
            autoInsertSpace={false}
            size="small"
            onClick={() => {
              copy(pretty);
              void message.success(t('inspiration.detail.preview.copied'));
            }}
          >
            {t('inspiration.detail.preview.copy')}
          </Button>
          <pre className="tsr-json-preview">{pretty}</pre>
        </>
      );
    } else {
      body = (
        <>
          <div className="tsr-actions">
            <span>{request.name || decodeURIComponent(new URL(url).pathname.split('/').pop() ?? '')}</span>
            <Button
              autoInsertSpace={false}
              size="small"
              onClick={() => {
                if (copy(file.text ?? '')) void message.success(t('inspiration.detail.preview.copy'));
                else void message.error(t('inspiration.detail.preview.copyFailed'));
              }}
            >
              {t('inspiration.detail.preview.copy')}
            </Button>
          </div>
          <MarkdownText text={file.text} />
        </>
      );
    }
  } else if (request.type === 'pdf') {
    body = (
      <Spin spinning={frameLoading}>
        <iframe title={request.name} src={url} className="tsr-pdf-frame" onLoad={() => setFrameLoading(false)} />
      </Spin>
    );
  } else {
    body = imageFailed ? (
      <p role="alert">{t('inspiration.detail.preview.imageFailed')}</p>
    ) : (
      <img src={url} alt={request.name} className="tsr-image-preview" onError={() => setImageFailed(true)} />
    );
  }

  const icon = ICONS[request.type];
  return (
    <section className="tsr-file-preview">
      <header>
        <span className="tsr-file-icon" style={icon ? undefined : { background: '#6E7989', color: '#fff' }}>
          {icon ?? 'FILE'}
        </span>
        <strong>{request.name}</strong>
        {request.size && <small>{request.size}</small>}
        {request.modifiedAt && <small>{request.modifiedAt}</small>}
        <Button autoInsertSpace={false} size="small" disabled={!url} onClick={download}>
          {t('inspiration.detail.preview.download')}
        </Button>
      </header>
      {body}
    </section>
  );
}
