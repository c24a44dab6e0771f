// What the guide page asks about its file on disk: "NAME changed on disk."
// when a save finds the file changed since it was loaded (keep this text,
// load the file's, or neither), and the offer to restore unsaved text that a
// recovery copy kept after the app ended without saving.
import { AlertDialog, Button, Callout, Flex } from '@radix-ui/themes';
import { History } from 'lucide-react';
import type { ConflictChoice } from './useGuideFile';

export function conflictQuestion(guideName: string): string {
  return `${guideName} changed on disk.`;
}

export function DiskConflictDialog({
  guideName,
  open,
  onAnswer,
}: {
  guideName: string;
  open: boolean;
  onAnswer: (choice: ConflictChoice) => void;
}) {
  return (
    <AlertDialog.Root open={open} onOpenChange={(isOpen) => !isOpen && onAnswer('cancel')}>
      <AlertDialog.Content maxWidth="480px">
        <AlertDialog.Title>{conflictQuestion(guideName)}</AlertDialog.Title>
        <AlertDialog.Description size="2">
          Another program changed this guide after it was opened here, and it has unsaved changes here too. &quot;Keep
          mine&quot; saves the text shown here over the file; &quot;Load from disk&quot; shows the file&apos;s text and
          drops the changes made here.
        </AlertDialog.Description>
        <Flex gap="3" mt="4" justify="end">
          <AlertDialog.Cancel>
            <Button variant="soft" color="gray">
              Cancel
            </Button>
          </AlertDialog.Cancel>
          <Button variant="soft" onClick={() => onAnswer('load')}>
            Load from disk
          </Button>
          <Button variant="solid" onClick={() => onAnswer('keep')}>
            Keep mine
          </Button>
        </Flex>
      </AlertDialog.Content>
    </AlertDialog.Root>
  );
}

/** "15 Dec 2026, 16:42" for another day, "16:42:05" for today. */
export function recoveryTime(savedMs: number, now = new Date()): string {
  const saved = new Date(savedMs);
  const sameDay = saved.toDateString() === now.toDateString();
  return sameDay
    ? saved.toLocaleTimeString()
    : saved.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

export function RecoveryOffer({ savedMs, onAnswer }: { savedMs: number; onAnswer: (restore: boolean) => void }) {
  return (
    <Callout.Root size="1" color="amber" className="recoveryOffer" role="alertdialog">
      <Callout.Icon>
        <History size={15} />
      </Callout.Icon>
      <Flex align="center" gap="3" wrap="wrap">
        <Callout.Text>Restore unsaved changes from {recoveryTime(savedMs)}?</Callout.Text>
        <Flex gap="2">
          <Button size="1" variant="solid" onClick={() => onAnswer(true)}>
            Restore
          </Button>
          <Button size="1" variant="soft" color="gray" onClick={() => onAnswer(false)}>
            Discard
          </Button>
        </Flex>
      </Flex>
    </Callout.Root>
  );
}
