/** The soft glow behind the sign-in and welcome screens' content. */
export function ScreenGlow() {
  return (
    <div
      aria-hidden
      className="pointer-events-none absolute top-1/2 left-1/2 h-[400px] w-[600px] -translate-x-1/2 -translate-y-1/2 rounded-[50%] bg-[rgba(67,56,202,0.05)] blur-[120px]"
    />
  );
}
