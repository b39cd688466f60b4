export const auth = {
  signIn: 'Sign In',
  signUp: 'Sign Up',
  redirectingToLogin: 'Redirecting you to the sign-in page, please wait...',
};
