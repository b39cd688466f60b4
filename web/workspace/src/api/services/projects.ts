// Projects: collections marked as projects, with their papers, reviews and experiments.
import { httpClient } from '../httpClient';
import { enc, type Rec } from './pathParam';

export const projectsService = {
  createProject: (record: Rec) => httpClient.post('kb/collections/project/new', record),
  getProjects: () => httpClient.get('kb/collections/roots', { page: 1, page_size: 10000, project: true }),
  addToProject: (record: Rec) => httpClient.post('kb/items/import/project', record),
  getDescendantsInProject: (id: string) => httpClient.get(`kb/collections/${enc(id)}/descendants`),
  getPapersInProject: (id: string) => httpClient.get(`kb/project/${enc(id)}/papers`, { page: 1, page_size: 10000 }),
  getProjectExaColumns: (collectionId: string) =>
    httpClient.post('kb/items/project/paper/columns', { collection_id: collectionId }),
  projectPaperBatchExa: (collectionId: string, fields: unknown, itemIds: unknown) =>
    httpClient.post('kb/items/project/paper/extract', { collection_id: collectionId, fields, item_ids: itemIds }),
  projectPaperUpdateExaColumn: (collectionId: string, tableName: string, restore: unknown) =>
    httpClient.post('kb/items/project/paper/column', { collection_id: collectionId, table_name: tableName, restore }),
  projectGetSurveys: (id: string, page: number, pageSize = 20) =>
    httpClient.get(`kb/project/${enc(id)}/surveys`, { page, page_size: pageSize }),
  projectGetExperiments: (collectionId: string, page: number, pageSize = 20) =>
    httpClient.post('kb/project/experiment/list', { exp_collection_id: collectionId, page, page_size: pageSize }),
  projectDeleteExperiment: (id: string) => httpClient.delete('kb/project/experiment/remove', { id }),
  projectDeleteAllExperiment: (experimentId: string) =>
    httpClient.delete('kb/project/experiment/remove-all', { experiment_id: experimentId }),
  projectDeleteSurvey: (id: string) => httpClient.delete(`kb/library/runs/${enc(id)}/remove`),
  projectPatchItem: (itemId: string, field: string, value: unknown) =>
    httpClient.patch(`kb/items/${enc(itemId)}`, { [field]: value }),
};
