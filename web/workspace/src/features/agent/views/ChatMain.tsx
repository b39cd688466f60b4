// Stand-in until the answer column lands: the verified papers only.
import { VerifierList } from '../../verifier/views/VerifierList';

export function ChatMain({ className }: { type: string; className?: string }) {
  return (
    <div className={className}>
      <VerifierList />
    </div>
  );
}
