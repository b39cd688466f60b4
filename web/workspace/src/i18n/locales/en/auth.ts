export const auth = {
  signIn: 'Sign In',
  signUp: 'Sign Up',
  redirectingToLogin: 'Redirecting you to the sign-in page, please wait...',
  signingIn: 'Signing you in...',
  sessionEnded: 'Your session has ended. Sign in again.',
  // The institutions offered before the service's list arrives.
  builtInInstitutions: {
    northshore: 'Northshore Institute of Technology',
    xichuan: 'Xichuan University',
  },
};
