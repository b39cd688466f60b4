// What the agent-chat benchmark drives, as it ships: the activity subscriptions of both agents'
// pages on the stream client, the reproduction chat's incremental build, and the agent
// conversation's event conversion and merge.
export { inspirationService, tavrixService } from '../../web/workspace/src/api/services/agents';
export { advanceChat } from '../../web/workspace/src/features/tavrix/hooks/useTavrixChat';
export { batchedAppender } from '../../web/workspace/src/features/tavrix/hooks/useRunStreams';
export { eventToMessages, mergeMessages } from '../../web/workspace/src/features/inspiration/chatMessages';
