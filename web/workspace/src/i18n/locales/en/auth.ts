export const auth = {
  signIn: 'Sign In',
  signUp: 'Sign Up',
};
