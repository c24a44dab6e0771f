#!/usr/bin/env python3
"""Presses and releases one key (an X keysym name such as Return or Escape)
on the current X display through the XTEST extension, as a user would."""
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    raise SystemExit("no X display")
keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(sys.argv[1].encode()))
if not keycode:
    raise SystemExit(f"unknown key {sys.argv[1]}")
xtest.XTestFakeKeyEvent(display, keycode, 1, 0)
xtest.XTestFakeKeyEvent(display, keycode, 0, 0)
x11.XSync(display, 0)
x11.XCloseDisplay(display)
