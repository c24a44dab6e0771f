// EmptyGuidesScreen: shown in the guide list when the guides directory holds
// no guide; its button fetches the list again.
import { Button, Code, Flex, Text } from '@radix-ui/themes';
import { CheckCheck, Sprout } from 'lucide-react';

export function EmptyGuidesScreen({ refetch }: { refetch: () => void }) {
  return (
    <Flex direction="column" align="center" justify="center" height="100%">
      <Sprout width={75} height={75} strokeWidth={1} />
      <Text as="p" size="6">
        Your quorvels directory is empty
      </Text>
      <Text as="p" size="4" mt="2" mb="5">
        Please create your first <Code color="gray">empty markdown file</Code> (e.g <Code>introduction.md</Code>) under
        your guides directory to get started.
      </Text>
      <Button size="3" onClick={() => refetch()}>
        <CheckCheck />
        I&apos;ve created an empty file
      </Button>
    </Flex>
  );
}
