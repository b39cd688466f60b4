// Stub until the sign-in work lands.
export function signInLogto(): void {}
