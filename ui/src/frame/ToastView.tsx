// ToastView: shows the messages of ToastBus one at a time in the bottom-right
// corner. A toast closes on "Ok", after 5 seconds (paused while hovered,
// focused or the window is inactive), or when swiped right by 50 px.
import { useEffect, useState } from 'react';
import { Toast } from 'radix-ui';
import { Button, Card, Flex, Text } from '@radix-ui/themes';
import { toastBus } from './toastBus';
import { createToastSchedule } from './toastSchedule';
import './toast.css';

export function ToastView() {
  const [open, setOpen] = useState(false);
  const [message, setMessage] = useState('');

  useEffect(() => {
    const schedule = createToastSchedule({ setMessage, setOpen });
    toastBus.onShow((text) => schedule.show(text));
    return () => schedule.stop();
  }, []);

  return (
    <Toast.Provider swipeDirection="right" swipeThreshold={50} duration={5000}>
      <Toast.Root className="ToastRoot" open={open} onOpenChange={setOpen} asChild>
        <Card>
          <Flex justify="between" align="center">
            <Toast.Title asChild>
              <Text>{message}</Text>
            </Toast.Title>
            <Toast.Action className="ToastAction" altText="Goto schedule to undo" asChild>
              <Button color="gray">Ok</Button>
            </Toast.Action>
          </Flex>
        </Card>
      </Toast.Root>
      <Toast.Viewport className="ToastViewport" />
    </Toast.Provider>
  );
}
