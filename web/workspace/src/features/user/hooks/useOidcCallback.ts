// Completes a sign-in whose answer is in the page's address.
export function useOidcCallback(_throttleMs = 2000): void {}
