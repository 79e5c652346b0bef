#pragma once

#include "core/Text.h"

#include <string>
#include <vector>

#include "XlibForTests.h"

namespace tovaro::test {

// A small X client that records what reaches an application: a window covering the screen that
// has the keyboard focus and sees every key, button and pointer motion, read on the test's
// thread. Each event becomes one line:
//   "press c Shift+Mod4"   a key press: the keysym as this client's lookup finds it, then the
//                          modifiers that were down (absent when none)
//   "release c"            a key release
//   "motion 100,201"       the pointer moved to this root position
//   "buttonPress 1", "buttonRelease 4"
class XRecorder {
public:
    // False: keys are written with the keysym of the key alone (as if no modifier were down), so a
    // letter typed with Shift reads as the letter's key.
    bool lookUpWithModifiers = true;

    explicit XRecorder(const std::string& displayName)
        : display_(XOpenDisplay(displayName.c_str()))
    {
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
            static_cast<unsigned>(DisplayWidth(display_, screen)),
            static_cast<unsigned>(DisplayHeight(display_, screen)), 0, 0, 0);
        XSelectInput(display_, window_,
            KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
                | StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent mapped;
        do XWindowEvent(display_, window_, StructureNotifyMask, &mapped);
        while (mapped.type != MapNotify);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~XRecorder()
    {
        if (display_) XCloseDisplay(display_);
    }
    XRecorder(const XRecorder&) = delete;
    XRecorder& operator=(const XRecorder&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // Every event that arrived since the last call. Call after the poster's sync(): the round
    // trip made here then comes back after all the events the server made for its requests.
    std::vector<std::string> take()
    {
        XSync(display_, False);
        std::vector<std::string> lines;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (auto line = describe(event); !line.empty()) lines.push_back(line);
        }
        return lines;
    }

    // The text typed since the last call: the characters of the key presses, modifier keys left
    // out. Events other than key presses are dropped.
    std::string typed()
    {
        XSync(display_, False);
        std::string out;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
            if (event.type != KeyPress) continue;
            KeySym keysym = 0;
            char buffer[16];
            XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            if (keysym == XK_Return)
                out += '\n';
            else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
                text::appendUTF8(out, static_cast<char32_t>(keysym));
            else if ((keysym & 0xFF000000UL) == 0x01000000UL)
                text::appendUTF8(out, static_cast<char32_t>(keysym & 0x00FFFFFFUL));
        }
        return out;
    }

    // The keysyms the server's map holds for a keycode.
    std::vector<KeySym> keysymsOf(unsigned keycode)
    {
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(display_, static_cast<KeyCode>(keycode), 1, &perKeycode);
        std::vector<KeySym> out;
        for (int i = 0; syms && i < perKeycode; ++i)
            if (syms[i] != 0) out.push_back(syms[i]);
        if (syms) XFree(syms);
        return out;
    }

    // Keys down in the server, as keycodes, and whether any pointer button is down.
    std::vector<unsigned> keysDown()
    {
        char keys[32];
        XQueryKeymap(display_, keys);
        std::vector<unsigned> down;
        for (unsigned code = 0; code < 256; ++code)
            if (keys[code / 8] & (1 << (code % 8))) down.push_back(code);
        return down;
    }
    bool anyButtonDown()
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
    }
    // Puts the pointer at a root position.
    void warpPointer(int x, int y)
    {
        XWarpPointer(display_, 0L, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XSync(display_, False);
        take();
    }

private:
    std::string describe(XEvent& event)
    {
        switch (event.type) {
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            return {};
        case KeyPress:
        case KeyRelease: {
            KeySym keysym = 0;
            char buffer[16];
            XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            if (!lookUpWithModifiers) keysym = XLookupKeysym(&event.xkey, 0);
            const char* name = XKeysymToString(keysym);
            std::string line = std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
            if (event.type == KeyPress) line += modifiers(event.xkey.state);
            return line;
        }
        case ButtonPress:
        case ButtonRelease:
            return std::string(event.type == ButtonPress ? "buttonPress " : "buttonRelease ")
                + std::to_string(event.xbutton.button);
        case MotionNotify:
            return "motion " + std::to_string(event.xmotion.x_root) + "," + std::to_string(event.xmotion.y_root);
        default:
            return {};
        }
    }

    static std::string modifiers(unsigned state)
    {
        static const std::pair<unsigned, const char*> names[]
            = {{ShiftMask, "Shift"}, {LockMask, "Lock"}, {ControlMask, "Control"}, {Mod1Mask, "Mod1"},
                {Mod2Mask, "Mod2"}, {Mod3Mask, "Mod3"}, {Mod4Mask, "Mod4"}, {Mod5Mask, "Mod5"}};
        std::string out;
        for (const auto& [mask, name] : names)
            if (state & mask) out += (out.empty() ? " " : "+") + std::string(name);
        return out;
    }

    Display* display_ = nullptr;
    Window window_ = 0;
};

} // namespace tovaro::test
