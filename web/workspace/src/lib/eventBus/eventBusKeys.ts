// The names of every in-page event.
export const EVENT_BUS_KEY = {
  networkError: 'NetworkError',
  editSession: 'EditSession',
  deleteSession: 'DeleteSession',
  clearAllSessions: 'ClearAllSessions',
  refreshSessionMessage: 'refreshSessionMessage',
  collapseSideBar: 'collapseSideBar',
  openMoveLibsModal: 'OpenMoveLibsModal',
  moveLibsSuccess: 'MoveLibsSuccess',
  uploadAttachmentSuccess: 'UploadAttachmentSuccess',
  exportStreamProgress: 'ExportStreamProgress',
  surveyEventEmit: 'SurveyEventEmit',
  clearSearchSurveyData: 'ClearSearchSurveyData',
  pdfAnnotationsUpdated: 'PdfAnnotationsUpdated',
  pdfRendered: 'PdfRendered',
  changeCursor: 'ChangeCursor',
  showSelectionTool: 'ShowSelectionTool',
  removeSelectionTool: 'RemoveSelectionTool',
  showFreeTool: 'ShowFreeTool',
  removeFreeTool: 'RemoveFreeTool',
  expandPdfRightBar: 'ExpandPdfRightBar',
  collapsePdfRightBar: 'CollapsePdfRightBar',
  immersiveTranslateScrollSync: 'ImmersiveTranslateScrollSync',
  sourcePdfScrollSync: 'SourcePdfScrollSync',
  targetLanguageChanged: 'TargetLanguageChanged',
  shareLibraryBlog: 'ShareLibraryBlog',
  refreshProjectsList: 'RefreshProjectsList',
  refreshInspirationList: 'RefreshInspirationList',
  openFilePreview: 'OpenFilePreview',
  sendInspirationMessage: 'SendInspirationMessage',
  /** A browser channel between windows, not a bus event. */
  surveyRequestSuccessChannel: 'survey-request-success',
  surveyRequestSuccess: 'SurveyRequestSuccess',
} as const;

export interface NetworkErrorPayload {
  status: number;
  statusText: string;
  /** The notice id the failure carries, so a screen that tells it can claim it (lib/failure.ts). */
  notice?: number;
}
