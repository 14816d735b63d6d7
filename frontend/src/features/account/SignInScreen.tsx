// Straight from its module: the barrel would bring every control (menus, dialogs) into the entry script.
import { Button } from "../../ui/button";
import { BrandHeading } from "./BrandHeading";
import { GoogleMark } from "./GoogleMark";
import { ScreenGlow } from "./ScreenGlow";

export function SignInScreen({ onSignIn }: { onSignIn: () => void }) {
  return (
    <div className="noise-bg mesh-gradient relative flex h-full w-full flex-col items-center justify-center overflow-hidden select-none">
      <ScreenGlow />
      <div className="relative z-10 flex flex-col items-center gap-8">
        <div className="animate-fade-up">
          <BrandHeading chevron="#000" />
        </div>
        <Button
          size="lg"
          onClick={onSignIn}
          className="animate-fade-up stagger-1 bg-accent text-accent-foreground hover:bg-accent/90 active:scale-[0.98]"
        >
          <GoogleMark />
          Sign in with Google
        </Button>
        <p className="animate-fade-up stagger-2 text-xs text-muted-foreground">Your browser will open to complete sign-in.</p>
      </div>
    </div>
  );
}
