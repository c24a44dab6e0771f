// @vitest-environment happy-dom
// The feedback dialog in a DOM: its texts, sending (closing at once, the
// exact request, texts kept), a request that cannot be made, a build without
// a form address, and the community link through the shell.
import { Theme } from '@radix-ui/themes';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toastBus } from '../../../frame/toastBus';
import { FEEDBACK_NOT_CONFIGURED, FEEDBACK_NOT_SENT, FeedbackDialog } from './FeedbackDialog';

const openLink = vi.hoisted(() => vi.fn<(url: string) => Promise<void>>());
const getFeedbackSettings = vi.hoisted(() => vi.fn());
vi.mock('../../../backend/shellServices', () => ({ openLink, getFeedbackSettings }));

const FORM = 'https://forms.example.com/forms/d/e/FORM-ID/formResponse';
const fetchMock = vi.fn<typeof fetch>();

beforeEach(() => {
  vi.stubGlobal('fetch', fetchMock);
  fetchMock.mockReset().mockResolvedValue(new Response(null));
  openLink.mockReset().mockResolvedValue(undefined);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function mount(formUrl = FORM, communityUrl = 'https://chat.example.com/invite') {
  render(
    <Theme>
      <FeedbackDialog settings={{ formUrl, communityUrl }}>
        <button>Share feedback</button>
      </FeedbackDialog>
    </Theme>,
  );
}

const dialog = () => screen.queryByRole('dialog');
const feedbackField = () => screen.getByPlaceholderText<HTMLTextAreaElement>('Tell us what you think');
const emailField = () => screen.getByPlaceholderText<HTMLInputElement>('Email (Optional)');
const buttonNamed = (name: string) => screen.getByRole('button', { name });

async function openDialog() {
  act(() => fireEvent.click(buttonNamed('Share feedback')));
  await waitFor(() => expect(dialog()).not.toBeNull());
}

describe('FeedbackDialog', () => {
  it('shows its texts', async () => {
    mount();
    await openDialog();
    const text = dialog()!.textContent;
    for (const expected of [
      'What do you think about Quorvel?',
      'Your feedback will help us improve Quorvel for everyone.',
      'Please leave your email if you\u2019re comfortable being contacted.',
      'Join our discord',
      'Close',
      'Send',
    ]) {
      expect(text).toContain(expected);
    }
    expect(feedbackField().value).toBe('');
    expect(emailField().value).toBe('');
  });

  it('sends the texts as typed, closes at once, and keeps them for the next opening', async () => {
    mount();
    await openDialog();
    act(() => fireEvent.change(feedbackField(), { target: { value: 'Love it & more' } }));
    act(() => fireEvent.change(emailField(), { target: { value: 'me@x' } }));
    act(() => fireEvent.click(buttonNamed('Send')));
    await waitFor(() => expect(dialog()).toBeNull());
    const expectedUrl = FORM + '?entry.1706111324=Love+it+%26+more&entry.206001505=me%40x';
    expect(fetchMock).toHaveBeenCalledWith(expectedUrl, { method: 'GET', mode: 'no-cors' });
    await openDialog();
    expect([feedbackField().value, emailField().value]).toEqual(['Love it & more', 'me@x']);
    act(() => fireEvent.click(buttonNamed('Send')));
    expect(fetchMock).toHaveBeenCalledTimes(2);
    expect(fetchMock.mock.calls[1][0]).toBe(expectedUrl);
  });

  it('sends both fields empty', async () => {
    mount();
    await openDialog();
    act(() => fireEvent.click(buttonNamed('Send')));
    expect(fetchMock).toHaveBeenCalledWith(FORM + '?entry.1706111324=&entry.206001505=', {
      method: 'GET',
      mode: 'no-cors',
    });
  });

  it('says so with a toast when the request cannot be made, keeping the texts', async () => {
    const shown = vi.fn<(message: string) => void>();
    toastBus.onShow(shown);
    fetchMock.mockRejectedValue(new TypeError('Load failed'));
    mount();
    await openDialog();
    act(() => fireEvent.change(feedbackField(), { target: { value: 'offline words' } }));
    act(() => fireEvent.click(buttonNamed('Send')));
    await waitFor(() => expect(dialog()).toBeNull());
    await waitFor(() => expect(shown).toHaveBeenCalledWith(FEEDBACK_NOT_SENT));
    await openDialog();
    expect(feedbackField().value).toBe('offline words');
    toastBus.onShow(() => {});
  });

  it('closes without sending on Close', async () => {
    mount();
    await openDialog();
    act(() => fireEvent.click(buttonNamed('Close')));
    await waitFor(() => expect(dialog()).toBeNull());
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('opens but cannot send in a build without a form address, and says why', async () => {
    mount('', '');
    await openDialog();
    expect(buttonNamed('Send').hasAttribute('disabled')).toBe(true);
    expect(screen.getByLabelText(FEEDBACK_NOT_CONFIGURED)).toBeDefined();
    act(() => fireEvent.click(buttonNamed('Send')));
    expect(fetchMock).not.toHaveBeenCalled();
    expect(dialog()!.textContent).not.toContain('Join our discord');
  });

  it('takes the addresses the build sets from the shell', async () => {
    getFeedbackSettings.mockResolvedValue({ formUrl: FORM, communityUrl: '' });
    render(
      <Theme>
        <FeedbackDialog>
          <button>Share feedback</button>
        </FeedbackDialog>
      </Theme>,
    );
    await openDialog();
    await waitFor(() => expect(buttonNamed('Send').hasAttribute('disabled')).toBe(false));
    act(() => fireEvent.click(buttonNamed('Send')));
    expect(fetchMock.mock.calls[0][0]).toBe(FORM + '?entry.1706111324=&entry.206001505=');
    expect(getFeedbackSettings).toHaveBeenCalledTimes(1);
  });

  it('opens the community page through the shell', async () => {
    mount();
    await openDialog();
    act(() => fireEvent.click(screen.getByText('Join our discord')));
    expect(openLink).toHaveBeenCalledWith('https://chat.example.com/invite');
  });
});
