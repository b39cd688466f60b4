// Sends the address's `q` once per session as a question.
import { useEffect, useRef } from 'react';
import { useSearchParams } from 'react-router-dom';

export function useScholarQueryFromUrl(sessionId: string | null | undefined, send: (text: string) => unknown) {
  const [params] = useSearchParams();
  const q = params.get('q');
  const sent = useRef(new Set<string>());
  const sendRef = useRef(send);
  sendRef.current = send;
  useEffect(() => {
    if (!q || !sessionId) return;
    const key = `${sessionId}\u0000${q}`;
    if (sent.current.has(key)) return;
    sent.current.add(key);
    void sendRef.current(q);
  }, [q, sessionId]);
}
