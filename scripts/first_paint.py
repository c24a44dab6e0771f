#!/usr/bin/env python3
"""Time from process start to the home screen's first paint, on the current
X display: starts the program, reads the screen every few milliseconds until
the home screen shows (dark gray background with light text, not the white of
an empty web view), and prints each run's time and the median. With a second
program (a baseline), runs alternate and the ratio of the medians is printed.
Usage: first_paint.py <program> [<baseline program>] [--runs N]"""
import ctypes
import statistics
import subprocess
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


libc = ctypes.CDLL(None)
ALL_PLANES, Z_PIXMAP = 0xFFFFFFFF, 2
WIDTH, HEIGHT = 1600, 1100


def home_screen_shown(display, root):
    pointer = x11.XGetImage(display, root, 0, 0, WIDTH, HEIGHT, ALL_PLANES, Z_PIXMAP)
    if not pointer:
        return False
    image = XImage.from_address(pointer)
    pixels = ctypes.string_at(image.data, image.bytes_per_line * image.height)
    libc.free(ctypes.c_void_p(image.data))
    libc.free(ctypes.c_void_p(pointer))
    dark = light = total = 0
    for y in range(0, HEIGHT, 11):
        row = y * image.bytes_per_line
        for x in range(0, WIDTH, 13):
            b, g, r = pixels[row + 4 * x], pixels[row + 4 * x + 1], pixels[row + 4 * x + 2]
            total += 1
            if r < 0x30 and g < 0x30 and b < 0x30:
                dark += 1
            elif r > 0xc0 and g > 0xc0 and b > 0xc0:
                light += 1
    return dark > total // 2 and light > 20


def run_once(program, display, root):
    start = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 30:
            if home_screen_shown(display, root):
                return time.monotonic() - start
            time.sleep(0.005)
        raise SystemExit("the home screen did not show within 30 s")
    finally:
        process.terminate()
        process.wait(timeout=10)
        time.sleep(0.5)


def main():
    arguments = sys.argv[1:]
    runs = 5
    if "--runs" in arguments:
        at = arguments.index("--runs")
        runs = int(arguments[at + 1])
        del arguments[at:at + 2]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("no X display")
    root = x11.XDefaultRootWindow(display)
    times = {program: [] for program in arguments}
    for _ in range(runs):
        for program in arguments:
            times[program].append(run_once(program, display, root))
    for program, measured in times.items():
        print(f"{program}: " + " ".join(f"{t:.3f}" for t in measured) +
              f"  median {statistics.median(measured):.3f} s")
    if len(arguments) == 2:
        ratio = statistics.median(times[arguments[0]]) / statistics.median(times[arguments[1]])
        print(f"ratio of the medians: {ratio:.2f}")


main()
