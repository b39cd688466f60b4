// The stop button: asks the service to end the current round's run.
import { chatService } from '../../api/services';
import type { RootState } from '../../store/createAppStore';
import { chatSelectors } from '../chat/chatSelectors';

export function stopSearch(state: RootState): Promise<unknown> {
  const runId = chatSelectors.getRootNode(state)?.runId ?? '';
  return chatService.breakStream(runId);
}
