// `FeedbackDialog`: a short opinion and an optional e-mail address for the
// makers' feedback form, opened by its trigger (the children). "Send" closes
// at once and sends in the background; the typed texts stay for next time.
// A request that cannot be made at all is reported with a toast. The form's
// address and the community page are the build's settings, from the shell.
// A render error inside the dialog stays inside it.
import { Button, Dialog, Flex, Link, Text, TextArea, TextField, Tooltip } from '@radix-ui/themes';
import { MessageSquareHeart, Send } from 'lucide-react';
import type { ReactElement } from 'react';
import { useEffect, useState } from 'react';
import type { FeedbackSettings } from '../../../backend/shellServices';
import { getFeedbackSettings, openLink } from '../../../backend/shellServices';
import { PaneBoundary } from '../../../frame/PaneBoundary';
import { toastBus } from '../../../frame/toastBus';
import { sendFeedback } from './feedbackRequest';

export const FEEDBACK_NOT_SENT = 'Feedback could not be sent';
export const FEEDBACK_NOT_CONFIGURED = 'Feedback is not configured in this build';

export interface FeedbackDialogProps {
  /** The element that opens the dialog when clicked (the page's "Share feedback" button). */
  children: ReactElement;
  /** The addresses to use instead of the build's (for tests). */
  settings?: FeedbackSettings;
}

const NO_SETTINGS: FeedbackSettings = { formUrl: '', communityUrl: '' };
let buildSettings: Promise<FeedbackSettings> | undefined;

/** The build's feedback addresses, asked of the shell once; none when it cannot say. */
function useBuildSettings(given: FeedbackSettings | undefined): FeedbackSettings {
  const [settings, setSettings] = useState<FeedbackSettings>(given ?? NO_SETTINGS);
  useEffect(() => {
    if (given !== undefined) return;
    buildSettings ??= getFeedbackSettings().catch(() => NO_SETTINGS);
    let current = true;
    buildSettings.then((answer) => current && setSettings(answer));
    return () => {
      current = false;
    };
  }, [given]);
  return given ?? settings;
}

export function FeedbackDialog({ children, settings }: FeedbackDialogProps) {
  const { formUrl, communityUrl } = useBuildSettings(settings);
  const [open, setOpen] = useState(false);
  const [feedback, setFeedback] = useState('');
  const [email, setEmail] = useState('');

  const send = () => {
    sendFeedback(formUrl, feedback, email).catch(() => toastBus.show(FEEDBACK_NOT_SENT));
    setOpen(false);
  };

  const sendButton = (
    <Button size="2" disabled={formUrl === ''} onClick={send} style={{ height: 32 }}>
      <Send height={20} /> Send
    </Button>
  );

  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Trigger>{children}</Dialog.Trigger>
      <Dialog.Content maxWidth="450px">
        <PaneBoundary name="feedback dialog">
          <Flex align="center" gap="2">
            <MessageSquareHeart />
            <Dialog.Title mb="0">What do you think about Quorvel?</Dialog.Title>
          </Flex>
          <Dialog.Description size="2" color="gray" mt="4" mb="0">
            Your feedback will help us improve Quorvel for everyone.
          </Dialog.Description>
          <Flex direction="column" gap="3" mt="4">
            <TextArea
              size="3"
              variant="soft"
              placeholder="Tell us what you think"
              style={{ minHeight: 80 }}
              value={feedback}
              onChange={(event) => setFeedback(event.target.value)}
            />
            <Text size="2" color="gray">
              Please leave your email if you’re comfortable being contacted.
            </Text>
            <TextField.Root
              size="3"
              variant="soft"
              placeholder="Email (Optional)"
              style={{ height: 40 }}
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
          </Flex>
          <Flex justify="between" align="center" mt="4">
            {communityUrl === '' ? (
              <span />
            ) : (
              <Link
                href={communityUrl}
                target="_blank"
                onClick={(event) => {
                  event.preventDefault();
                  openLink(communityUrl).catch(() => {});
                }}
              >
                Join our discord
              </Link>
            )}
            <Flex gap="3" align="center">
              <Dialog.Close>
                <Button variant="soft" color="gray" style={{ height: 32 }}>
                  Close
                </Button>
              </Dialog.Close>
              {formUrl === '' ? (
                <Tooltip content={FEEDBACK_NOT_CONFIGURED}>
                  {/* A disabled button gets no pointer events; its wrapper shows the reason. */}
                  <span tabIndex={0} aria-label={FEEDBACK_NOT_CONFIGURED}>
                    {sendButton}
                  </span>
                </Tooltip>
              ) : (
                sendButton
              )}
            </Flex>
          </Flex>
        </PaneBoundary>
      </Dialog.Content>
    </Dialog.Root>
  );
}
