// When a toast opens: a new message replaces the text and closes the toast at
// once, then opens it 100 ms later, so messages close together open it only
// once, with the last text. Once stopped, the schedule ignores messages.

export const toastOpenDelayMs = 100;

export interface ToastSurface {
  setMessage(message: string): void;
  setOpen(open: boolean): void;
}

export interface ToastSchedule {
  show(message: string): void;
  stop(): void;
}

export function createToastSchedule(surface: ToastSurface): ToastSchedule {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  const cancelTimer = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  return {
    show(message) {
      if (stopped) return;
      surface.setMessage(message);
      surface.setOpen(false);
      cancelTimer();
      timer = setTimeout(() => {
        timer = undefined;
        surface.setOpen(true);
      }, toastOpenDelayMs);
    },
    stop() {
      stopped = true;
      cancelTimer();
    },
  };
}
