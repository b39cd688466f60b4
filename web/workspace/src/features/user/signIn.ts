// Least stand-in until the sign-in flow lands here: starting sign-in does nothing yet.
export function signInLogto(): void {
  console.warn('[signIn] sign-in is not available in this build');
}
