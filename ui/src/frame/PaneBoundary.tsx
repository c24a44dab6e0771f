// PaneBoundary: keeps a render error inside one part of the window. The failed
// part is replaced by a short notice, the error's details (selectable, with a
// copy button) and a button that mounts the part afresh; the rest of the
// window keeps working. Every error caught is also written to the console.
import { Component, Fragment, useEffect, useState, type ErrorInfo, type ReactNode } from 'react';
import { Button, Flex, Text } from '@radix-ui/themes';
import { Copy, RotateCcw } from 'lucide-react';
import './paneBoundary.css';

/**
 * Test hook: the end-to-end tests dispatch this window event with a pane's
 * name as its detail to make that pane fail its next render. Nothing in the
 * application sends it, so users never meet it.
 */
export const PANE_FAULT_EVENT = 'quorvel-test-pane-fault';

function PaneFaultHook({ name }: { name: string }) {
  const [fail, setFail] = useState(false);
  useEffect(() => {
    const onFault = (event: Event) => {
      if ((event as CustomEvent<unknown>).detail === name) setFail(true);
    };
    window.addEventListener(PANE_FAULT_EVENT, onFault);
    return () => window.removeEventListener(PANE_FAULT_EVENT, onFault);
  }, [name]);
  if (fail) throw new Error(`A render error was forced in the ${name} (test hook)`);
  return null;
}

/** The text shown and copied for a caught error: its message, its stack and where in the components it was thrown. */
export function errorDetails(error: unknown, componentStack?: string | null): string {
  const head = error instanceof Error ? (error.stack ?? `${error.name}: ${error.message}`) : String(error);
  const withMessage = error instanceof Error && !head.includes(error.message) ? `${error.message}\n${head}` : head;
  const components = componentStack?.trim();
  return components ? `${withMessage}\n\nIn the components:\n${components}` : withMessage;
}

async function copyDetails(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

function PaneFailure({ name, details, onReload }: { name: string; details: string; onReload: () => void }) {
  const [copied, setCopied] = useState<boolean | null>(null);
  const canCopy = typeof navigator !== 'undefined' && navigator.clipboard !== undefined;
  return (
    <Flex className="paneFailure" role="alert" direction="column" gap="3" p="3">
      <Text size="3">The {name} stopped working.</Text>
      <Flex gap="2" align="center" wrap="wrap">
        <Button size="2" variant="solid" onClick={onReload}>
          <RotateCcw size={15} /> Reload this pane
        </Button>
        {canCopy && (
          <Button size="2" variant="soft" color="gray" onClick={() => void copyDetails(details).then(setCopied)}>
            <Copy size={15} /> Copy details
          </Button>
        )}
        {copied !== null && (
          <Text size="2" color="gray">
            {copied ? 'Copied' : 'Could not copy: select the text below instead'}
          </Text>
        )}
      </Flex>
      <pre className="paneFailureDetails" tabIndex={0} aria-label="Error details">
        {details}
      </pre>
    </Flex>
  );
}

export interface PaneBoundaryProps {
  /** The pane as the notice names it: "file tree" gives "The file tree stopped working." */
  name: string;
  children: ReactNode;
}

interface PaneBoundaryState {
  error: unknown;
  failed: boolean;
  componentStack: string | null;
  /** Bumped by "Reload this pane": the children mount afresh under a new key. */
  mount: number;
}

export class PaneBoundary extends Component<PaneBoundaryProps, PaneBoundaryState> {
  state: PaneBoundaryState = { error: null, failed: false, componentStack: null, mount: 0 };

  static getDerivedStateFromError(error: unknown): Partial<PaneBoundaryState> {
    return { error, failed: true, componentStack: null };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`The ${this.props.name} stopped working:`, error, info.componentStack ?? '');
    this.setState({ componentStack: info.componentStack ?? null });
  }

  private reload = () => {
    this.setState(({ mount }) => ({ error: null, failed: false, componentStack: null, mount: mount + 1 }));
  };

  render(): ReactNode {
    const { name, children } = this.props;
    if (this.state.failed) {
      return (
        <PaneFailure
          name={name}
          details={errorDetails(this.state.error, this.state.componentStack)}
          onReload={this.reload}
        />
      );
    }
    return (
      <Fragment key={this.state.mount}>
        <PaneFaultHook name={name} />
        {children}
      </Fragment>
    );
  }
}
