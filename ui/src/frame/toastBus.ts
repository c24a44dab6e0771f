// ToastBus: a notifier with one listener slot. `show` hands the message to the
// current listener; `onShow` replaces the listener. Until a view registers,
// messages go nowhere.

type ToastListener = (message: string) => void;

export class ToastBus {
  onShowHandler: ToastListener = () => {};

  show(message: string): void {
    this.onShowHandler(message);
  }

  onShow(listener: ToastListener): void {
    this.onShowHandler = listener;
  }
}

export const toastBus = new ToastBus();
