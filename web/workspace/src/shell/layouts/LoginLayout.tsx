// Stub until the shell screens land: the signed-out placeholder with its image and prompt.
export function LoginLayout({ img, text }: { img?: string; text?: string }) {
  return (
    <section className="tsr-login-layout">
      {img && <img src={img} alt="" />}
      {text && <p>{text}</p>}
    </section>
  );
}
