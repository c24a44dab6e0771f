// The search field above the file tree: a click or focus opens the quick file
// search; text typed here is not used. Its hint names the shortcut as the
// platform spells it (the Command key on macOS, Ctrl elsewhere).
import { Code, Flex, TextField } from '@radix-ui/themes';
import { Command, Search } from 'lucide-react';
import { hintShowsCommandKey } from './search/shortcut';

export function SearchFieldRow({ onOpen }: { onOpen: () => void }) {
  return (
    <Flex className="searchFieldRow" align="center" justify="between" m="2">
      <TextField.Root
        className="searchField"
        variant="soft"
        placeholder="Search files"
        aria-label="Search files"
        onClick={onOpen}
        onFocus={onOpen}
        value=""
        onChange={() => {}}
      >
        <TextField.Slot>
          <Search width={14} height={14} />
        </TextField.Slot>
        <TextField.Slot>
          <Code variant="ghost" color="gray" className="searchHint">
            {hintShowsCommandKey() ? <Command width={12} height={12} /> : 'Ctrl'} + k
          </Code>
        </TextField.Slot>
      </TextField.Root>
    </Flex>
  );
}
