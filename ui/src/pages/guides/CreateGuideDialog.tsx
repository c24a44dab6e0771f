// CreateGuideDialog: "Create doc" opens a dialog asking for the guide's name;
// "Create" (or Enter in the field) asks the back end to create the guide.
// Once it exists the dialog closes and `onCreate` is called; when it could
// not be created the dialog stays open with the typed name and the reason.
// A render error inside the dialog stays inside it.
import { useState, type FormEvent } from 'react';
import { Button, Dialog, Flex, Text, TextField } from '@radix-ui/themes';
import { Check, Plus, TextAlignStart } from 'lucide-react';
import { backendClient } from '../../backend/client';
import { PaneBoundary } from '../../frame/PaneBoundary';

function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : 'the application did not answer';
}

export function CreateGuideDialog({ onCreate }: { onCreate: () => void }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [failure, setFailure] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const createGuide = async (event?: FormEvent) => {
    event?.preventDefault();
    if (creating) return;
    setCreating(true);
    let reason: string | null = null;
    try {
      await backendClient.createGuide(name);
    } catch (error) {
      reason = reasonOf(error);
    }
    setCreating(false);
    setFailure(reason);
    if (reason !== null) return;
    setOpen(false);
    onCreate();
  };

  const onOpenChange = (next: boolean) => {
    setOpen(next);
    if (next) setFailure(null);
  };

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Trigger>
        <Button size="2" variant="solid">
          <Plus size={18} />
          Create doc
        </Button>
      </Dialog.Trigger>
      <Dialog.Content maxWidth="450px">
        <PaneBoundary name="guide creation dialog">
          <Dialog.Title>
            <Flex as="span" align="center">
              <TextAlignStart />
              <Text ml="2">Create a guide</Text>
            </Flex>
          </Dialog.Title>
          <Dialog.Description size="2" color="gray" mb="4">
            Enter the name for your guide
          </Dialog.Description>
          <form onSubmit={(event) => void createGuide(event)}>
            <TextField.Root
              variant="soft"
              size="2"
              value={name}
              aria-label="Guide name"
              aria-invalid={failure !== null}
              onChange={(event) => setName(event.target.value)}
            />
            {failure !== null && (
              <Text as="p" role="alert" size="2" color="red" mt="2">
                {failure}
              </Text>
            )}
            <Flex gap="3" mt="4" justify="end">
              <Dialog.Close>
                <Button type="button" variant="soft" color="gray">
                  Cancel
                </Button>
              </Dialog.Close>
              <Button type="submit" loading={creating}>
                <Check size={20} />
                Create
              </Button>
            </Flex>
          </form>
        </PaneBoundary>
      </Dialog.Content>
    </Dialog.Root>
  );
}
