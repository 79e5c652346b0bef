#pragma once

#include "core/FileDescriptor.h"
#include "platform/linux/LinuxEventPoster.h"
#include "platform/linux/UinputControl.h"

#include <linux/input.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

// Synthetic input through the kernel: one virtual keyboard-and-pointer device, "Tovaro Virtual
// Input", created when the poster is made and destroyed by stop(). Works on any desktop (X11,
// Wayland, the console) once the user may write /dev/uinput.
//
// Keys are posted by position through LinuxKeyTable; modifier events press and release their
// key; media keys post the Linux media keys. The pointer moves relatively: each absolute
// location becomes the difference from the previous one (whole pixels; the desktop may
// accelerate them), and the cursor position the poster reports is the one it last moved to.
// Scroll posts the wheel in lines and, where the kernel offers it, the high-resolution wheel.
// Text is typed with the US layout's keys; a chunk with characters that layout cannot type goes
// to `typeUnicode` when set (the X11 poster's text path on an X11 session), otherwise each such
// character is typed as Ctrl+Shift+U, its hexadecimal code and Space, the Unicode entry of
// IBus and GTK applications.
//
// Every key and button it holds is kept in a ledger; stop() releases them before the device goes.
//
// Threads: every member is guarded by one mutex, so any thread may post; onWarning and
// typeUnicode are called outside it.
class UinputEventPoster final : public LinuxEventPoster {
public:
    static constexpr std::string_view deviceName = "Tovaro Virtual Input";
    static constexpr std::string_view defaultPath = "/dev/uinput";
    // The identity that marks our own device to the desktop and to our own device monitors.
    static constexpr std::uint16_t vendorID = 0x7476;
    static constexpr std::uint16_t productID = 0x0001;

    // Opens the device node for writing and creates the device; see isCreated().
    static std::unique_ptr<UinputEventPoster> open(const std::string& path = std::string(defaultPath));

    // Creates the device on an opened uinput descriptor.
    UinputEventPoster(FileDescriptor device, std::unique_ptr<UinputControl> control);
    ~UinputEventPoster() override;
    UinputEventPoster(const UinputEventPoster&) = delete;
    UinputEventPoster& operator=(const UinputEventPoster&) = delete;

    // True while the device exists (created and not stopped).
    bool isCreated() const;
    // Why the device could not be created (empty when it was).
    std::string failure() const;
    // False when the kernel refused the high-resolution wheel: scrolling uses whole lines only.
    bool hasHighResolutionWheel() const;

    // Types text the US layout cannot type; returns false when it could not, and the Unicode
    // entry is used instead. Set before the first event.
    std::function<bool(std::u16string_view text)> typeUnicode;

    // The port. Access is granted and effective while the device exists.
    EventAccess access() const override { return {isCreated(), isCreated()}; }
    bool isReady() const override { return isCreated(); }
    void post(const KeyStroke& stroke) override;
    void post(const TypedText& text) override;
    void post(const MediaKeyStroke& stroke) override;
    void post(const PointerEvent& event) override;
    void post(const ScrollEvent& event) override;
    std::optional<ScreenPoint> cursorPosition() const override;

    void stop() override;

private:
    using Frame = std::vector<input_event>;

    void create();
    // Lock held. Writes the events followed by a synchronisation report, as one write.
    void write(Frame frame);
    void setKey(std::uint16_t code, bool down);
    void tapKey(std::uint16_t code, bool shift);
    void typeWithLayout(std::u16string_view text);
    void typeCodePoint(char32_t c);
    // Lock held. The warning for `key` the first time it is seen, else empty.
    std::string warningOnce(std::uint32_t key, std::string message);
    void warn(const std::string& message);

    mutable std::mutex mutex_;
    FileDescriptor device_;
    std::unique_ptr<UinputControl> control_;
    bool created_ = false;
    bool highResolutionWheel_ = false;
    std::string failure_;
    std::set<std::uint16_t> down_;
    std::set<std::uint32_t> warned_;
    ScreenPoint cursor_;
};

} // namespace tovaro
