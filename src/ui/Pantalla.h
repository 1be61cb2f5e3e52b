#pragma once

// Whether the toolkit will find a display to open the window on. QApplication aborts the
// program (SIGABRT) when its platform cannot connect, so main asks first.
//
// Only the environment is looked at, as the toolkit chooses from it: a platform named by
// QT_QPA_PLATFORM or -platform is left to the toolkit; otherwise it picks X (xcb, which
// needs DISPLAY) or Wayland (WAYLAND_DISPLAY). No connection is tried here: that would
// cost the start a second connection, and a display named but gone is left to the
// toolkit's own message.
bool HayPantalla(int argc, char *argv[]);
