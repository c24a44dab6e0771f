// Toast timing: each message closes the toast and opens it 100 ms later with
// the newest text; after the view stops, messages open nothing.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createToastSchedule } from './toastSchedule';

function recordingSurface() {
  const events: string[] = [];
  return {
    events,
    surface: {
      setMessage: (message: string) => events.push(`text ${message}`),
      setOpen: (open: boolean) => events.push(open ? 'open' : 'close'),
    },
  };
}

describe('toast schedule', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('opens 100 ms after a message', () => {
    const { events, surface } = recordingSurface();
    createToastSchedule(surface).show('Saved');
    vi.advanceTimersByTime(99);
    expect(events).toEqual(['text Saved', 'close']);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(['text Saved', 'close', 'open']);
  });

  it('opens once, with the second text, for two messages 50 ms apart', () => {
    const { events, surface } = recordingSurface();
    const schedule = createToastSchedule(surface);
    schedule.show('Saved');
    vi.advanceTimersByTime(50);
    schedule.show('Could not find the symbol');
    vi.advanceTimersByTime(1000);
    expect(events.filter((event) => event === 'open')).toHaveLength(1);
    expect(events.slice(-3)).toEqual(['text Could not find the symbol', 'close', 'open']);
  });

  it('closes and reopens a shown toast for a new message', () => {
    const { events, surface } = recordingSurface();
    const schedule = createToastSchedule(surface);
    schedule.show('Saved');
    vi.advanceTimersByTime(100);
    schedule.show('Saved');
    vi.advanceTimersByTime(100);
    expect(events).toEqual(['text Saved', 'close', 'open', 'text Saved', 'close', 'open']);
  });

  it('opens nothing once stopped, even for a message already pending', () => {
    const { events, surface } = recordingSurface();
    const schedule = createToastSchedule(surface);
    schedule.show('Saved');
    schedule.stop();
    schedule.show('Could not find the symbol');
    vi.advanceTimersByTime(1000);
    expect(events).toEqual(['text Saved', 'close']);
  });
});
