import { ProductMark } from "./ProductMark";

/** The mark, the product's name and the tagline, as both entry screens show them. */
export function BrandHeading({ chevron }: { chevron: string }) {
  return (
    <div className="flex flex-col items-center gap-3">
      <div className="flex items-center gap-3">
        <ProductMark chevron={chevron} />
        <h1 className="text-3xl font-semibold tracking-tight">Lumeno</h1>
      </div>
      <p className="text-lg text-muted-foreground">
        LaTeX writing, <span className="font-serif text-xl text-accent italic">reimagined</span>
      </p>
    </div>
  );
}
