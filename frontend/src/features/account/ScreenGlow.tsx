// A 600 x 400 px ellipse of rgba(67, 56, 202, 0.05) under a 120 px blur, drawn
// as the gradient that blur comes to. A blur filter this wide is computed anew
// for every frame the screen paints, and without a GPU (a virtual display, a
// remote desktop) it was the costliest part of the first frames; the gradient
// looks the same to within a level of colour. The stops are the blurred
// ellipse's strength (the Gaussian of the blur, sigma 120 px, integrated over
// the ellipse) along its diagonal, in tenths of the way from the centre to
// three sigmas beyond the ellipse, where it has faded out.
const GLOW_STRENGTH = [0.854, 0.822, 0.728, 0.58, 0.404, 0.24, 0.119, 0.048, 0.016, 0.004, 0];
const GLOW_GRADIENT = `radial-gradient(closest-side, ${GLOW_STRENGTH.map(
  (strength, tenth) => `rgba(67, 56, 202, ${(0.05 * strength).toFixed(5)}) ${tenth * 10}%`,
).join(", ")})`;

/** The soft glow behind the sign-in and welcome screens' content. */
export function ScreenGlow() {
  return (
    <div aria-hidden className="pointer-events-none absolute inset-0 overflow-hidden">
      <div
        className="absolute top-1/2 left-1/2 h-[1120px] w-[1320px] -translate-x-1/2 -translate-y-1/2"
        style={{ backgroundImage: GLOW_GRADIENT }}
      />
    </div>
  );
}
