#pragma once

#include "core/Lifetime.h"
#include "core/Timer.h"
#include "platform/linux/LinuxEventPoster.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Xlib's own types, kept out of this header (its macros clash with common names).
struct _XDisplay;

namespace tovaro {

class MainQueue;

// Synthetic input for X11 sessions through the XTEST extension, on a connection of its own.
//
// Keys and media keys are looked up by the keysym of LinuxKeyTable in the server's keyboard map
// (the keycode that has it unshifted, else shifted; the XF86 keysyms for media keys); a keysym
// the map lacks is bound for the moment to a spare keycode (one with no keysyms). Text is typed
// character by character the same way: a character the map has is its key (with Shift where it
// is the shifted symbol), any other character, Chinese for instance, is bound to a spare keycode
// first. Bindings stay while text is being typed, since clients look the map up again only when
// they read the change, and the map is restored `restoreDelay` seconds after the last one was
// used (or at stop()). The pointer moves absolutely, to the whole pixel nearest the location;
// scroll lines are presses of buttons 4 (up) and 5 (down).
//
// Every key and button it holds is kept in a ledger; stop() releases them, restores the map and
// closes the connection.
//
// Threads: every member is guarded by one mutex, so any thread may post; the restoring timer runs
// on the main queue; onWarning is called outside the lock.
class X11EventPoster final : public LinuxEventPoster {
public:
    static constexpr double restoreDelay = 0.5;

    // Connects to `displayName` (empty: $DISPLAY) and checks for XTEST; see isConnected(). The
    // queue, when given, runs the map restoration; it must outlive the poster.
    explicit X11EventPoster(const std::string& displayName, MainQueue* queue = nullptr);
    ~X11EventPoster() override;
    X11EventPoster(const X11EventPoster&) = delete;
    X11EventPoster& operator=(const X11EventPoster&) = delete;

    // True while the connection is open and the server has XTEST.
    bool isConnected() const;
    // Why it is not (empty when it is).
    std::string failure() const;
    // The display's name as Xlib resolved it.
    std::string displayName() const;

    // Types the text; false when the poster is not connected. Also the uinput poster's way to
    // type what its layout cannot.
    bool typeText(std::u16string_view text);
    // Returns once the server has handled every request sent so far.
    void sync();
    // The keycodes bound to characters or keysyms for the moment (empty once restored).
    std::vector<unsigned> boundKeycodes() const;

    EventAccess access() const override { return {isConnected(), isConnected()}; }
    bool isReady() const override { return isConnected(); }
    void post(const KeyStroke& stroke) override;
    void post(const TypedText& text) override;
    void post(const MediaKeyStroke& stroke) override;
    void post(const PointerEvent& event) override;
    void post(const ScrollEvent& event) override;
    std::optional<ScreenPoint> cursorPosition() const override;

    void stop() override;

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };
    // Where a keysym is: its keycode, and whether Shift must be down for it.
    struct Place {
        unsigned keycode = 0;
        bool shift = false;
    };

    // Lock held for all of these.
    void readMapChanges();
    void loadMap();
    // Where the keysym is; a preferred keycode that has it wins over the others (the key's own
    // position on a server with evdev keycodes).
    std::optional<Place> place(unsigned long keysym, unsigned preferred = 0);
    std::optional<Place> placeOrBind(unsigned long keysym, unsigned preferred = 0);
    void setKey(unsigned keycode, bool down);
    void setButton(unsigned button, bool down);
    void typeCodePoint(char32_t c);
    void restoreBindings(bool all);
    void scheduleRestore();
    void flush();
    std::string warningOnce(std::uint32_t key, std::string message);
    void warn(const std::string& message);

    MainQueue* queue_;
    mutable std::mutex mutex_;
    std::unique_ptr<_XDisplay, DisplayCloser> display_;
    std::string failure_;
    std::string displayName_;
    int minKeycode_ = 8;
    int maxKeycode_ = 255;
    int keysymsPerKeycode_ = 0;
    // The core map, keysyms per keycode (the first two columns: plain and shifted).
    std::vector<unsigned long> map_;
    bool mapStale_ = true;
    // Spare keycodes bound by us, most recently used last, and what each holds.
    std::list<unsigned> bound_;
    std::map<unsigned long, unsigned> boundKeysyms_;
    std::set<unsigned> keysDown_;
    std::set<unsigned> buttonsDown_;
    // Where the last motion put the pointer, so a click there adds no motion of its own.
    std::optional<std::pair<int, int>> pointer_;
    std::set<std::uint32_t> warned_;
    Timer restoreTimer_;
    Lifetime life_;
};

} // namespace tovaro
