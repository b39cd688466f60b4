// A drop area for files: `dragging` while files are held over it, and the dropped files handed on.
// `stopPropagation` keeps a drop from also reaching a drop area around this one.
import { useState, type DragEvent } from 'react';

export function useFileDrop(onFiles: (files: File[]) => void, { stopPropagation = false } = {}) {
  const [dragging, setDragging] = useState(false);
  const dropProps = {
    onDragOver: (event: DragEvent) => {
      event.preventDefault();
      setDragging(true);
    },
    onDragLeave: () => setDragging(false),
    onDrop: (event: DragEvent) => {
      event.preventDefault();
      if (stopPropagation) event.stopPropagation();
      setDragging(false);
      onFiles(Array.from(event.dataTransfer.files));
    },
  };
  return { dragging, dropProps };
}
