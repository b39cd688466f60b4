// mermaid, loaded on first use and initialised once.
type Mermaid = typeof import('mermaid').default;

let loading: Promise<Mermaid> | null = null;

export const MERMAID_CONFIG = {
  startOnLoad: false,
  // Labels are HTML built by jsonToMermaid with every title escaped; they are reworked afterwards
  // as text nodes only.
  securityLevel: 'loose',
  maxTextSize: 1000000,
  er: { layoutDirection: 'TB' },
  flowchart: {
    titleTopMargin: 0,
    curve: 'step',
    nodeSpacing: 8,
    rankSpacing: 28,
    padding: 0,
    useMaxWidth: true,
    htmlLabels: true,
    wrappingWidth: 250,
  },
} as const;

export function loadMermaid(): Promise<Mermaid> {
  if (!loading) {
    const win = window as unknown as { mermaidNodeClick?: () => void };
    // The flowchart's click lines name this callback; it must exist.
    if (typeof win.mermaidNodeClick !== 'function') win.mermaidNodeClick = () => {};
    // The diagram's node tooltips fade in through d3's transitions, which patch d3's selections
    // when their module runs. d3's package declares itself free of side effects, so a bundle that
    // reaches mermaid alone leaves that module out and every hover fails; it is loaded here first.
    loading = import('d3-transition')
      .then(() => import('mermaid'))
      .then((module) => {
        const mermaid = module.default;
        try {
          mermaid.initialize(MERMAID_CONFIG as never);
        } catch (error) {
          console.error('[MermaidComp] mermaid initialization failed:', error);
        }
        return mermaid;
      })
      .catch((error) => {
        console.error('[MermaidComp] Failed to load mermaid:', error);
        loading = null;
        throw error;
      });
  }
  return loading;
}

let mathCheck: Promise<(tex: string) => boolean> | null = null;

/**
 * Whether a formula parses as the diagram library will render it (the same math library, display
 * mode, errors thrown, and its doubled backslashes read as one, as the library passes them on):
 * loaded on first use, only for a diagram that holds formulas.
 */
export function loadMathCheck(): Promise<(tex: string) => boolean> {
  if (!mathCheck) {
    mathCheck = import('katex')
      .then(({ default: katex }) => (tex: string) => {
        try {
          katex.renderToString(tex.replace(/\\\\/g, '\\'), { throwOnError: true, displayMode: true, output: 'mathml', strict: 'ignore' });
          return true;
        } catch {
          return false;
        }
      })
      .catch((error) => {
        mathCheck = null;
        throw error;
      });
  }
  return mathCheck;
}
