// Placeholder until the shell screens land: the sign-in and sign-up pair.
export function AuthButtons({ collapsed = false }: { collapsed?: boolean }) {
  if (collapsed) return null;
  return (
    <div className="auth-buttons">
      <button type="button">Sign In</button>
      <button type="button">Sign Up</button>
    </div>
  );
}
export default AuthButtons;
