// Session lists, search and question-answering streams and their side requests.
import { httpClient, type RequestRecord, type StreamOptions } from '../httpClient';
import { enc, type Rec } from './pathParam';

/** The team id that session requests carry: the workspace has no teams, so it is always empty. */
export const NO_TEAM_ID = '';

export const sessionService = {
  createChat: (record: Rec) => httpClient.post('kb/chat/session/new', record),
  createSearch: (record: Rec) => httpClient.post('search/session/new', record),
  updateSession: (record: Rec) => httpClient.post('chat/sessions/update', record),
  fetchSessions: (record: Rec, isLibraryChat?: boolean) =>
    httpClient.post(isLibraryChat ? 'kb/chat/sessions/list' : 'search/sessions/list', record),
  deleteSession: (record: Rec) => httpClient.post('search/sessions/delete', record),
  deleteChatSession: (record: Rec) => httpClient.post('kb/chat/sessions/delete', record),
  clearAllSessions: (record: Rec) => httpClient.post('search/sessions/delete/all', record),
  clearAllChatSessions: (record: Rec) => httpClient.post('kb/chat/sessions/delete/all', record),
  renameSession: (record: Rec) => httpClient.post('search/sessions/rename', record),
  renameChatSession: (record: Rec) => httpClient.post('kb/chat/sessions/rename', record),
};

export const chatService = {
  getChatHistory: (record: Rec, isLibraryChat?: boolean) =>
    httpClient.post(isLibraryChat ? 'kb/chat/history' : 'search/history', record),
  getShareHistory: (record: { uu_id: string }) => httpClient.get(`search/completion/shared/${enc(record.uu_id)}`),
  sendMessage: (record: Rec) => httpClient.post('chat/message', record),
  searchCompletion: (record: Rec, options?: StreamOptions) => httpClient.sse('search/completions', record, options),
  searchCompletionScholarQA: (record: Rec, options?: StreamOptions) =>
    httpClient.sse('kb/chat/completions', record, options),
  searchOnboarding: (record: Rec, options?: StreamOptions) =>
    httpClient.sse('search/onboarding/stream', record, options),
  breakStream: (chatId: string) => httpClient.post('search/completion/break', { chat_id: chatId }),
  createChatSession: (docId: string) => httpClient.post('chat/session/create', { docId }),
  deleteChatSession: (id: string) => httpClient.delete(`chat/session/${enc(id)}`),
  messageVote: (record: Rec) => httpClient.post('search/message/vote', record),
  deepMoveLibs: (record: Rec) => httpClient.post('search/message/vote', record),
  quickMoveLibs: (record: Rec) => httpClient.post('search/quick-search/vote', record),
  issueReport: (record: Rec) => httpClient.post('search/issue/report', record),
  getPaperCite: (record: Rec) => httpClient.post('search/paper/cite', record),
};

/** The stop request of scholar Q&A and library chat, sent with {chat_id} as body. */
export const CHAT_STREAM_BREAK_MODEL: Pick<RequestRecord, 'path' | 'method'> = {
  path: '/kb/chat/completion/break',
  method: 'POST',
};
