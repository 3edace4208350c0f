// A small X11 client for the program test: waits for a top-level window whose title
// holds a text, prints its size, or asks it to close the way a close box does
// (WM_DELETE_WINDOW), so that the program's own close handling runs.
//
//   xwindow wait TITLE     exit 0 once such a window is mapped (at most 20 s)
//   xwindow size TITLE     prints "WIDTH HEIGHT"
//   xwindow close TITLE    sends WM_DELETE_WINDOW
//   xwindow click TITLE X Y  a left click at X, Y inside the window (button press and release)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string WindowTitle(Display* dpy, Window w) {
    XTextProperty prop;
    std::string title;
    if (XGetWMName(dpy, w, &prop) && prop.value) {
        title.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
        XFree(prop.value);
    }
    return title;
}

Window Find(Display* dpy, Window parent, const std::string& text) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs;
        if (WindowTitle(dpy, children[i]).find(text) != std::string::npos &&
            XGetWindowAttributes(dpy, children[i], &attrs) && attrs.map_state == IsViewable)
            found = children[i];
        else
            found = Find(dpy, children[i], text);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool click = argc == 5 && std::string(argv[1]) == "click";
    if (argc != 3 && !click) {
        std::fprintf(stderr, "usage: xwindow wait|size|close TITLE, xwindow click TITLE X Y\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string title = argv[2];
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xwindow: no display\n");
        return 2;
    }
    Window w = 0;
    for (int tries = 0; tries < 200 && !w; ++tries) {
        w = Find(dpy, DefaultRootWindow(dpy), title);
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int rc = 0;
    if (!w) {
        std::fprintf(stderr, "xwindow: no window titled \"%s\"\n", title.c_str());
        rc = 1;
    } else if (command == "size") {
        XWindowAttributes attrs;
        XGetWindowAttributes(dpy, w, &attrs);
        std::printf("%d %d\n", attrs.width, attrs.height);
    } else if (command == "close") {
        XEvent ev;
        std::memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        XFlush(dpy);
    } else if (click) {
        XEvent ev;
        std::memset(&ev, 0, sizeof ev);
        ev.xbutton.window = w;
        ev.xbutton.root = DefaultRootWindow(dpy);
        ev.xbutton.subwindow = None;
        ev.xbutton.time = CurrentTime;
        ev.xbutton.x = std::atoi(argv[3]);
        ev.xbutton.y = std::atoi(argv[4]);
        ev.xbutton.same_screen = True;
        ev.xbutton.button = Button1;
        ev.type = ButtonPress;
        XSendEvent(dpy, w, True, ButtonPressMask, &ev);
        XFlush(dpy);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ev.type = ButtonRelease;
        ev.xbutton.state = Button1Mask;
        XSendEvent(dpy, w, True, ButtonReleaseMask, &ev);
        XFlush(dpy);
    } else if (command != "wait") {
        rc = 2;
    }
    XCloseDisplay(dpy);
    return rc;
}
