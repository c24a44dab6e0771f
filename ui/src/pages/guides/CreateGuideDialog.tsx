// CreateGuideDialog: "Create doc" opens a dialog asking for the guide's name;
// "Create" closes it and asks the back end to create the guide, then calls
// `onCreate`. The typed name stays for the next time.
import { useState } from 'react';
import { Button, Dialog, Flex, Text, TextField } from '@radix-ui/themes';
import { Check, Plus, TextAlignStart } from 'lucide-react';
import { backendClient } from '../../backend/client';

export function CreateGuideDialog({ onCreate }: { onCreate: () => void }) {
  const [name, setName] = useState('');

  const createGuide = () => {
    backendClient.createGuide(name).then(onCreate, () => {});
  };

  return (
    <Dialog.Root>
      <Dialog.Trigger>
        <Button size="2" variant="solid">
          <Plus size={18} />
          Create doc
        </Button>
      </Dialog.Trigger>
      <Dialog.Content maxWidth="450px">
        <Dialog.Title>
          <Flex as="span" align="center">
            <TextAlignStart />
            <Text ml="2">Create a guide</Text>
          </Flex>
        </Dialog.Title>
        <Dialog.Description size="2" color="gray" mb="4">
          Enter the name for your guide
        </Dialog.Description>
        <TextField.Root variant="soft" size="2" value={name} onChange={(event) => setName(event.target.value)} />
        <Flex gap="3" mt="4" justify="end">
          <Dialog.Close>
            <Button variant="soft" color="gray">
              Cancel
            </Button>
          </Dialog.Close>
          <Dialog.Close>
            <Button onClick={createGuide}>
              <Check size={20} />
              Create
            </Button>
          </Dialog.Close>
        </Flex>
      </Dialog.Content>
    </Dialog.Root>
  );
}
