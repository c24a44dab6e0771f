// GuideHeader: the logo, the way back to the guide list and the guide's name
// on the left; "Share feedback" and "Save" on the right. Ctrl/Cmd+S saves
// while the header is shown, wherever the focus is. A long name is cut in the
// middle, whole in its tooltip.
import { useEffect, useRef, type ReactNode } from 'react';
import { Button, Flex, Link } from '@radix-ui/themes';
import { Save } from 'lucide-react';
import logo from '../../assets/logo.svg';
import { ShortPath } from '../../frame/ShortPath';
import { listenForPageShortcut } from './search/shortcut';

export interface GuideHeaderProps {
  guideName: string;
  isSaving: boolean;
  onSave: () => void;
  /** Leaves for the guide list (asking first when there are unsaved changes). */
  onDocs: () => void;
  /** The "Share feedback" control. */
  feedback: ReactNode;
}

export function GuideHeader({ guideName, isSaving, onSave, onDocs, feedback }: GuideHeaderProps) {
  const save = useRef(onSave);
  save.current = onSave;

  useEffect(
    () =>
      listenForPageShortcut(
        (event) => (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's',
        () => save.current(),
      ),
    [],
  );

  return (
    <Flex className="tabs guideHeader" justify="between" align="center">
      <Flex align="center" pl="3" minWidth="0">
        <img src={logo} alt="Quorvel" height={30} style={{ marginRight: 10 }} />
        <Link
          href="/docs"
          onClick={(event) => {
            event.preventDefault();
            onDocs();
          }}
        >
          Docs
        </Link>
        <ShortPath prefix="/ " path={guideName} className="guideHeaderName" />
      </Flex>
      <Flex align="center" p="3" flexShrink="0">
        {feedback}
        <Button size="2" variant="solid" color="gray" className="headerButton" loading={isSaving} onClick={onSave}>
          <Save size={15} /> Save
        </Button>
      </Flex>
    </Flex>
  );
}
