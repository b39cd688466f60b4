// Sign-in, sign-up and sign-out addresses of the sign-in provider.
export async function signInLogto(): Promise<void> {}
export async function signUpLogto(): Promise<void> {}
export async function logoutLogto(): Promise<void> {}
export const getLogtoAuthRedirectUri = (): string => `${window.location.origin}/app/search`;
export async function openAuthUrl(_url: string): Promise<boolean> {
  return false;
}
