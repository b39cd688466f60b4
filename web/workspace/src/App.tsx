import { App as AntApp } from 'antd';
import { BrowserRouter, Route, Routes } from 'react-router-dom';

import { RootFolders } from './features/collection/views/RootFolders';
import { H5FileMetadata } from './features/library/views/H5FileMetadata';
import { MyLibrary } from './features/library/views/MyLibrary';
import { FileViewer, FileViewerParser } from './features/reader/views/FileViewer';
import { Trash } from './features/trash/views/Trash';
import { GlobalUploadIndicator } from './features/upload/GlobalUploadIndicator';
import { UploadProvider } from './features/upload/UploadProvider';

// Library screens beside the collection tree, until the shell's layouts hold them.
function LibraryScreen({ children }: { children: React.ReactNode }) {
  return (
    <AntApp>
      <UploadProvider>
        <div className="tsr-library-screen">
          <RootFolders />
          <main className="tsr-library-screen__body">{children}</main>
        </div>
        <GlobalUploadIndicator />
      </UploadProvider>
    </AntApp>
  );
}

export function App() {
  return (
    <BrowserRouter>
      <Routes>
        {/* Library routes */}
        <Route path="/app/library" element={<LibraryScreen><MyLibrary /></LibraryScreen>} />
        <Route path="/app/library/trash" element={<LibraryScreen><Trash /></LibraryScreen>} />
        <Route path="/app/library/metadata/:fileId" element={<LibraryScreen><H5FileMetadata /></LibraryScreen>} />
        <Route path="/app/library/:libraryId" element={<LibraryScreen><MyLibrary /></LibraryScreen>} />
        <Route path="/app/library/files/:fileId" element={<FileViewer />} />
        <Route path="/app/library/parser" element={<FileViewerParser />} />
        {/* End of library routes */}
        <Route path="*" element={<main className="tsr-workspace">Tessarka</main>} />
      </Routes>
    </BrowserRouter>
  );
}
