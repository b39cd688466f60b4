// Placeholder until the agent step views land: the scroll column the chat pages embed.
export function ChatMain({ type, className }: { type: string; className?: string }) {
  return <div id="chat-main" data-chat-main={type} className={className} />;
}
