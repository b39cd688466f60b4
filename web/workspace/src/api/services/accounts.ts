// Sign-in and profile, teams, notifications and interaction tracking.
import { httpClient, type QueryParams } from '../httpClient';
import { enc, type Rec } from './pathParam';

function utmMetadata(): Rec {
  if (typeof window === 'undefined') return {};
  const utm = new URLSearchParams(window.location.search).get('utm_source');
  return utm ? { utm_source: utm } : {};
}

export const userService = {
  callback: (params: QueryParams, signal?: AbortSignal) => httpClient.get('auth/user/callback', params, undefined, signal),
  refreshToken: (refreshToken: string, userId: string) =>
    httpClient.post('auth/user/refresh', { refresh_token: refreshToken, user_id: userId }),
  logout: (url: string, params?: QueryParams) => httpClient.fetch(url, { method: 'GET', params }),
  createVisitor: (record: Rec = {}) => httpClient.post('auth/visitor/new', { ...record, metadata: utmMetadata() }),
  getUserInfoListByIds: (ids: string[]) => httpClient.post('auth/user/batch/info', { user_ids: ids }),
  updateUsername: (record: Rec) => httpClient.post('auth/user/update', record),
  updateUserInfo: () => httpClient.get('auth/user/info'),
  uploadAvatar: (file: Blob) => {
    const form = new FormData();
    form.append('file', file);
    return httpClient.post('auth/user/avatar/upload', form);
  },
};

export const teamService = {
  getTeams: (params?: QueryParams) => httpClient.get('team/list', params),
  getTeam: (id: string, params?: QueryParams) => httpClient.get(`teams/${enc(id)}`, params),
  createTeam: (record: Rec) => httpClient.post('teams', record),
  updateTeam: (id: string, record: Rec) => httpClient.put(`teams/${enc(id)}`, record),
  deleteTeam: (id: string) => httpClient.delete(`teams/${enc(id)}`),
  joinTeam: (id: string) => httpClient.post(`teams/${enc(id)}/join`),
  leaveTeam: (id: string) => httpClient.post(`teams/${enc(id)}/leave`),
  getTeamMembers: (id: string) => httpClient.get(`teams/${enc(id)}/members`),
};

export const notificationService = {
  list: (record: Rec) => httpClient.post('auth/user/notification/list', record),
  markAllRead: (record: Rec) => httpClient.post('auth/user/notification/mark-all-read', record),
  markRead: (record: Rec) => httpClient.post('auth/user/notification/mark-read', record),
  unreadCount: () => httpClient.get<{ total: number }>('auth/user/notification/unread-count'),
};
