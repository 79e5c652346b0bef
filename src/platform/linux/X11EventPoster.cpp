#include "platform/linux/X11EventPoster.h"

#include "core/MainQueue.h"
#include "platform/linux/CodePoints.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/LinuxKeyTable.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

// Servers with evdev keycodes (Xorg, Xvfb, XWayland) number each key by its input code + 8.
constexpr unsigned evdevKeycodeOffset = 8;
constexpr unsigned leftButton = 1;
constexpr unsigned rightButton = 3;
constexpr unsigned wheelUpButton = 4;
constexpr unsigned wheelDownButton = 5;
constexpr unsigned long noSymbol = 0;

// The keysym of a character: Latin-1 keysyms are the code points themselves; every other
// character has the Unicode keysym 0x01000000 + its code point.
unsigned long keysymOf(char32_t c)
{
    if (c == U'\n' || c == U'\r') return XK_Return;
    if (c == U'\t') return XK_Tab;
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
    return 0x01000000UL | c;
}

} // namespace

void X11EventPoster::DisplayCloser::operator()(_XDisplay* display) const
{
    XCloseDisplay(display);
}

X11EventPoster::X11EventPoster(const std::string& displayName, MainQueue* queue)
    : queue_(queue)
{
    display_.reset(XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str()));
    displayName_ = XDisplayName(displayName.empty() ? nullptr : displayName.c_str());
    if (!display_) {
        failure_ = "cannot open display \"" + displayName_ + "\"";
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor)) {
        failure_ = "display \"" + displayName_ + "\" has no XTEST extension";
        display_.reset();
        return;
    }
    // Our fake events must not wait behind another client's grab of the server.
    XTestGrabControl(display_.get(), True);
    XDisplayKeycodes(display_.get(), &minKeycode_, &maxKeycode_);
}

X11EventPoster::~X11EventPoster()
{
    stop();
}

bool X11EventPoster::isConnected() const
{
    std::lock_guard lock(mutex_);
    return display_ != nullptr;
}

std::string X11EventPoster::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

std::string X11EventPoster::displayName() const
{
    std::lock_guard lock(mutex_);
    return displayName_;
}

std::vector<unsigned> X11EventPoster::boundKeycodes() const
{
    std::lock_guard lock(mutex_);
    return {bound_.begin(), bound_.end()};
}

void X11EventPoster::sync()
{
    std::lock_guard lock(mutex_);
    if (display_) XSync(display_.get(), False);
}

void X11EventPoster::flush()
{
    XFlush(display_.get());
}

void X11EventPoster::readMapChanges()
{
    // We select no events; what arrives is the map changes every client is told about.
    while (XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
        if (event.type == MappingNotify) mapStale_ = true;
    }
}

void X11EventPoster::loadMap()
{
    const int count = maxKeycode_ - minKeycode_ + 1;
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(display_.get(), static_cast<KeyCode>(minKeycode_), count, &perKeycode);
    map_.clear();
    keysymsPerKeycode_ = syms ? perKeycode : 0;
    if (syms) {
        map_.assign(syms, syms + static_cast<size_t>(count) * static_cast<size_t>(perKeycode));
        XFree(syms);
    }
    mapStale_ = false;
}

std::optional<X11EventPoster::Place> X11EventPoster::place(unsigned long keysym, unsigned preferred)
{
    readMapChanges();
    if (mapStale_) loadMap();
    if (auto bound = boundKeysyms_.find(keysym); bound != boundKeysyms_.end()) {
        // Used again: it is the last to be given away.
        bound_.remove(bound->second);
        bound_.push_back(bound->second);
        return Place{bound->second, false};
    }
    const int columns = std::min(keysymsPerKeycode_, 2);
    const auto at = [&](int keycode, int column) {
        return map_[static_cast<size_t>((keycode - minKeycode_) * keysymsPerKeycode_ + column)];
    };
    if (preferred >= static_cast<unsigned>(minKeycode_) && preferred <= static_cast<unsigned>(maxKeycode_))
        for (int column = 0; column < columns; ++column)
            if (at(static_cast<int>(preferred), column) == keysym) return Place{preferred, column == 1};
    for (int column = 0; column < columns; ++column)
        for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode)
            if (at(keycode, column) == keysym) return Place{static_cast<unsigned>(keycode), column == 1};
    return std::nullopt;
}

std::optional<X11EventPoster::Place> X11EventPoster::placeOrBind(unsigned long keysym, unsigned preferred)
{
    if (auto found = place(keysym, preferred)) return found;
    // Without the server's map there is no telling which keycode is free.
    if (map_.empty() || keysymsPerKeycode_ == 0) return std::nullopt;
    // A spare keycode: no keysym in the map, or one we bound that is not down.
    std::optional<unsigned> spare;
    for (int keycode = minKeycode_; keycode <= maxKeycode_ && !spare; ++keycode) {
        const auto first = map_.begin() + (keycode - minKeycode_) * keysymsPerKeycode_;
        if (std::all_of(first, first + keysymsPerKeycode_, [](unsigned long s) { return s == noSymbol; }))
            spare = static_cast<unsigned>(keycode);
    }
    if (!spare) {
        for (unsigned keycode : bound_) {
            if (keysDown_.count(keycode)) continue;
            spare = keycode;
            break;
        }
        if (!spare) return std::nullopt;
        std::erase_if(boundKeysyms_, [&](const auto& entry) { return entry.second == *spare; });
        bound_.remove(*spare);
    }
    // The same keysym on both levels, so a held Shift does not matter.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(display_.get(), static_cast<int>(*spare), 2, syms, 1);
    // Our cached map sees it as taken until the server tells us of the change.
    const auto first = map_.begin() + (static_cast<int>(*spare) - minKeycode_) * keysymsPerKeycode_;
    *first = keysym;
    bound_.push_back(*spare);
    boundKeysyms_[keysym] = *spare;
    scheduleRestore();
    return Place{*spare, false};
}

void X11EventPoster::scheduleRestore()
{
    if (!queue_) return;
    restoreTimer_.cancel();
    restoreTimer_ = queue_->after(restoreDelay, life_.guard([this] {
        std::lock_guard lock(mutex_);
        if (!display_) return;
        restoreBindings(false);
        flush();
    }));
}

void X11EventPoster::restoreBindings(bool all)
{
    for (auto it = bound_.begin(); it != bound_.end();) {
        const unsigned keycode = *it;
        if (!all && keysDown_.count(keycode)) {
            ++it;
            continue;
        }
        KeySym nothing = noSymbol;
        XChangeKeyboardMapping(display_.get(), static_cast<int>(keycode), 1, &nothing, 1);
        std::erase_if(boundKeysyms_, [&](const auto& entry) { return entry.second == keycode; });
        it = bound_.erase(it);
    }
    mapStale_ = true;
}

void X11EventPoster::setKey(unsigned keycode, bool down)
{
    XTestFakeKeyEvent(display_.get(), keycode, down ? True : False, CurrentTime);
    if (down)
        keysDown_.insert(keycode);
    else
        keysDown_.erase(keycode);
}

void X11EventPoster::setButton(unsigned button, bool down)
{
    XTestFakeButtonEvent(display_.get(), button, down ? True : False, CurrentTime);
    if (down)
        buttonsDown_.insert(button);
    else
        buttonsDown_.erase(button);
}

void X11EventPoster::typeCodePoint(char32_t c)
{
    const auto where = placeOrBind(keysymOf(c));
    if (!where) return;
    std::optional<Place> shift;
    if (where->shift) shift = place(XK_Shift_L);
    if (shift) setKey(shift->keycode, true);
    setKey(where->keycode, true);
    setKey(where->keycode, false);
    if (shift) setKey(shift->keycode, false);
}

bool X11EventPoster::typeText(std::u16string_view text)
{
    std::lock_guard lock(mutex_);
    if (!display_) return false;
    for (char32_t c : codePoints(text)) typeCodePoint(c);
    flush();
    return true;
}

std::string X11EventPoster::warningOnce(std::uint32_t key, std::string message)
{
    return warned_.insert(key).second ? std::move(message) : std::string();
}

void X11EventPoster::warn(const std::string& message)
{
    if (!message.empty() && onWarning) onWarning(message);
}

void X11EventPoster::post(const KeyStroke& stroke)
{
    std::string warning;
    {
        std::lock_guard lock(mutex_);
        if (!display_) return;
        const auto row = LinuxKeyTable::key(stroke.key);
        if (row.keysym) {
            if (auto where = placeOrBind(row.keysym, row.evdevCode + evdevKeycodeOffset))
                setKey(where->keycode, stroke.down);
            flush();
        } else {
            warning = warningOnce(static_cast<std::uint32_t>(stroke.key), std::string(linuxInputTexts::fnHasNoKey));
        }
    }
    warn(warning);
}

void X11EventPoster::post(const TypedText& text)
{
    typeText(text.text);
}

void X11EventPoster::post(const MediaKeyStroke& stroke)
{
    std::lock_guard lock(mutex_);
    if (!display_) return;
    const auto row = LinuxKeyTable::mediaKey(stroke.key);
    if (auto where = placeOrBind(row.keysym, row.evdevCode + evdevKeycodeOffset)) setKey(where->keycode, stroke.down);
    flush();
}

void X11EventPoster::post(const PointerEvent& event)
{
    std::lock_guard lock(mutex_);
    if (!display_) return;
    const std::pair<int, int> at{
        static_cast<int>(std::lround(event.location.x)), static_cast<int>(std::lround(event.location.y))};
    // XTEST reports a motion even to where the pointer is; a click there is a click only.
    if (event.kind == PointerEvent::Kind::move || pointer_ != at) {
        XTestFakeMotionEvent(display_.get(), -1, at.first, at.second, CurrentTime);
        pointer_ = at;
    }
    switch (event.kind) {
    case PointerEvent::Kind::leftDown:
        setButton(leftButton, true);
        break;
    case PointerEvent::Kind::leftUp:
        setButton(leftButton, false);
        break;
    case PointerEvent::Kind::rightDown:
        setButton(rightButton, true);
        break;
    case PointerEvent::Kind::rightUp:
        setButton(rightButton, false);
        break;
    case PointerEvent::Kind::move:
        break;
    }
    flush();
}

void X11EventPoster::post(const ScrollEvent& event)
{
    std::lock_guard lock(mutex_);
    if (!display_) return;
    const unsigned button = event.lines > 0 ? wheelUpButton : wheelDownButton;
    for (int32_t i = 0; i < std::abs(event.lines); ++i) {
        setButton(button, true);
        setButton(button, false);
    }
    flush();
}

std::optional<ScreenPoint> X11EventPoster::cursorPosition() const
{
    std::lock_guard lock(mutex_);
    if (!display_) return std::nullopt;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_.get(), DefaultRootWindow(display_.get()), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return std::nullopt;
    return ScreenPoint{static_cast<double>(rootX), static_cast<double>(rootY)};
}

void X11EventPoster::stop()
{
    std::lock_guard lock(mutex_);
    restoreTimer_.cancel();
    if (!display_) return;
    for (unsigned keycode : std::set<unsigned>(keysDown_)) setKey(keycode, false);
    for (unsigned button : std::set<unsigned>(buttonsDown_)) setButton(button, false);
    restoreBindings(true);
    XSync(display_.get(), False);
    display_.reset();
}

} // namespace tovaro
