// File selection, hashing and names.

export const MAX_FILE_SIZE = 200 * 1024 * 1024;

// The hash is needed only by an upload: its code loads with the first one.
export async function hashFile(file: Blob): Promise<string> {
  const [{ default: md5 }, buffer] = await Promise.all([import('md5'), file.arrayBuffer()]);
  return md5(new Uint8Array(buffer));
}

export function selectFile(accept = 'image/*'): Promise<File> {
  return new Promise((resolve, reject) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    const finish = () => input.remove();
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      finish();
      if (file) resolve(file);
      else reject(new Error('No file selected'));
    });
    input.addEventListener('cancel', () => {
      finish();
      reject(new Error('No file selected'));
    });
    document.body.appendChild(input);
    input.click();
  });
}

export function getFileNameFromUrl(url: string): string | null {
  try {
    const decoded = decodeURIComponent(url);
    const path = decoded.split(/[?#]/)[0];
    return path.split('/').pop() ?? '';
  } catch (error) {
    console.error('Failed to parse filename from URL:', error);
    return null;
  }
}
