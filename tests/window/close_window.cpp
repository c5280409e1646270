// Asks an X window to close, as a window manager's close button does: the
// WM_DELETE_WINDOW message of the window protocols. With --kill, the X
// server breaks the connection of the window's program instead, as xkill does.
//   close_window [--kill] WINDOW_ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool kill = argc == 3 && std::strcmp(argv[1], "--kill") == 0;
    if (argc != 2 && !kill) {
        std::fprintf(stderr, "usage: close_window [--kill] WINDOW_ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close_window: no display\n");
        return 2;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[argc - 1], nullptr, 0));
    if (kill) {
        XKillClient(display, window);
        XCloseDisplay(display);
        return 0;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
