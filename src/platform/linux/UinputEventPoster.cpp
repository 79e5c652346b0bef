#include "platform/linux/UinputEventPoster.h"

#include "platform/linux/CodePoints.h"
#include "platform/linux/LinuxInputTexts.h"
#include "platform/linux/LinuxKeyTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tovaro {

namespace {

// Media keys travel in data1: key type in the high half, then the key state.

// One line of the wheel in high-resolution units.
constexpr int highResolutionPerLine = 120;

// Keys of the Unicode entry (Ctrl+Shift+U, hexadecimal digits, Space).
constexpr std::uint16_t hexDigitKeys[16]
    = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9, KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F};

input_event inputEvent(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

} // namespace

std::unique_ptr<UinputEventPoster> UinputEventPoster::open(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    const int openError = errno;
    auto poster = std::make_unique<UinputEventPoster>(std::move(fd), UinputControl::kernel());
    if (!poster->isCreated() && poster->failure_.empty()) poster->failure_ = path + ": " + errorText(openError);
    return poster;
}

UinputEventPoster::UinputEventPoster(FileDescriptor device, std::unique_ptr<UinputControl> control)
    : device_(std::move(device))
    , control_(std::move(control))
{
    if (device_.valid()) create();
}

UinputEventPoster::~UinputEventPoster()
{
    stop();
}

void UinputEventPoster::create()
{
    const int fd = device_.get();
    std::vector<std::uint16_t> keys{BTN_LEFT, BTN_RIGHT, BTN_MIDDLE};
    for (const auto& row : LinuxKeyTable::keys())
        if (row.evdevCode) keys.push_back(row.evdevCode);
    for (const auto& row : LinuxKeyTable::mediaKeys()) keys.push_back(row.evdevCode);

    int error = control_->request(fd, UI_SET_EVBIT, EV_KEY);
    for (auto it = keys.begin(); !error && it != keys.end(); ++it) error = control_->request(fd, UI_SET_KEYBIT, *it);
    if (!error) error = control_->request(fd, UI_SET_EVBIT, EV_REL);
    for (int axis : {REL_X, REL_Y, REL_WHEEL})
        if (!error) error = control_->request(fd, UI_SET_RELBIT, axis);
    // Kernels before 5.0 do not know the high-resolution wheel; lines alone still scroll.
    if (!error) highResolutionWheel_ = control_->request(fd, UI_SET_RELBIT, REL_WHEEL_HI_RES) == 0;

    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = vendorID;
    setup.id.product = productID;
    setup.id.version = 1;
    std::memcpy(setup.name, deviceName.data(), deviceName.size());
    if (!error) error = control_->setup(fd, setup);
    if (!error) error = control_->request(fd, UI_DEV_CREATE, 0);
    if (error) {
        failure_ = errorText(error);
        device_.reset();
        return;
    }
    created_ = true;
}

bool UinputEventPoster::isCreated() const
{
    std::lock_guard lock(mutex_);
    return created_;
}

std::string UinputEventPoster::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

bool UinputEventPoster::hasHighResolutionWheel() const
{
    std::lock_guard lock(mutex_);
    return highResolutionWheel_;
}

void UinputEventPoster::write(Frame frame)
{
    if (!created_) return;
    frame.push_back(inputEvent(EV_SYN, SYN_REPORT, 0));
    const auto* bytes = reinterpret_cast<const char*>(frame.data());
    size_t left = frame.size() * sizeof(input_event);
    while (left > 0) {
        const ssize_t n = ::write(device_.get(), bytes, left);
        if (n < 0 && errno == EINTR) continue;
        // A device that refuses events (gone, or its queue full) loses them; nothing to retry.
        if (n <= 0) return;
        bytes += n;
        left -= static_cast<size_t>(n);
    }
}

void UinputEventPoster::setKey(std::uint16_t code, bool down)
{
    if (down)
        down_.insert(code);
    else
        down_.erase(code);
    write({inputEvent(EV_KEY, code, down ? 1 : 0)});
}

void UinputEventPoster::tapKey(std::uint16_t code, bool shift)
{
    if (shift) setKey(KEY_LEFTSHIFT, true);
    setKey(code, true);
    setKey(code, false);
    if (shift) setKey(KEY_LEFTSHIFT, false);
}

void UinputEventPoster::typeCodePoint(char32_t c)
{
    if (auto key = LinuxKeyTable::usLayoutKey(c)) {
        tapKey(key->evdevCode, key->shift);
        return;
    }
    setKey(KEY_LEFTCTRL, true);
    setKey(KEY_LEFTSHIFT, true);
    tapKey(KEY_U, false);
    setKey(KEY_LEFTSHIFT, false);
    setKey(KEY_LEFTCTRL, false);
    char hex[16];
    const int length = std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(c));
    for (int i = 0; i < length; ++i) {
        const char digit = hex[i];
        tapKey(hexDigitKeys[digit <= '9' ? digit - '0' : digit - 'a' + 10], false);
    }
    tapKey(KEY_SPACE, false);
}

void UinputEventPoster::typeWithLayout(std::u16string_view text)
{
    for (char32_t c : codePoints(text)) typeCodePoint(c);
}

std::string UinputEventPoster::warningOnce(std::uint32_t key, std::string message)
{
    return warned_.insert(key).second ? std::move(message) : std::string();
}

void UinputEventPoster::warn(const std::string& message)
{
    if (!message.empty() && onWarning) onWarning(message);
}

void UinputEventPoster::post(const KeyStroke& stroke)
{
    std::string warning;
    {
        std::lock_guard lock(mutex_);
        if (!created_) return;
        const auto row = LinuxKeyTable::key(stroke.key);
        if (row.evdevCode)
            setKey(row.evdevCode, stroke.down);
        else
            warning = warningOnce(static_cast<std::uint32_t>(stroke.key), std::string(linuxInputTexts::fnHasNoKey));
    }
    warn(warning);
}

void UinputEventPoster::post(const TypedText& text)
{
    bool layoutTypesAll = true;
    for (char32_t c : codePoints(text.text)) layoutTypesAll = layoutTypesAll && LinuxKeyTable::usLayoutKey(c);
    if (!layoutTypesAll && typeUnicode && isCreated() && typeUnicode(text.text)) return;
    std::lock_guard lock(mutex_);
    if (created_) typeWithLayout(text.text);
}

void UinputEventPoster::post(const MediaKeyStroke& stroke)
{
    std::lock_guard lock(mutex_);
    if (created_) setKey(LinuxKeyTable::mediaKey(stroke.key).evdevCode, stroke.down);
}

void UinputEventPoster::post(const PointerEvent& event)
{
    std::lock_guard lock(mutex_);
    if (!created_) return;
    // Whole pixels of the absolute positions, so rounding never adds up over many moves.
    const auto dx = static_cast<std::int32_t>(std::lround(event.location.x) - std::lround(cursor_.x));
    const auto dy = static_cast<std::int32_t>(std::lround(event.location.y) - std::lround(cursor_.y));
    cursor_ = event.location;
    Frame motion;
    if (dx) motion.push_back(inputEvent(EV_REL, REL_X, dx));
    if (dy) motion.push_back(inputEvent(EV_REL, REL_Y, dy));
    if (!motion.empty()) write(std::move(motion));
    switch (event.kind) {
    case PointerEvent::Kind::leftDown:
        setKey(BTN_LEFT, true);
        break;
    case PointerEvent::Kind::leftUp:
        setKey(BTN_LEFT, false);
        break;
    case PointerEvent::Kind::rightDown:
        setKey(BTN_RIGHT, true);
        break;
    case PointerEvent::Kind::rightUp:
        setKey(BTN_RIGHT, false);
        break;
    case PointerEvent::Kind::move:
        break;
    }
}

void UinputEventPoster::post(const ScrollEvent& event)
{
    std::lock_guard lock(mutex_);
    if (!created_ || event.lines == 0) return;
    Frame wheel{inputEvent(EV_REL, REL_WHEEL, event.lines)};
    if (highResolutionWheel_)
        wheel.push_back(inputEvent(EV_REL, REL_WHEEL_HI_RES, event.lines * highResolutionPerLine));
    write(std::move(wheel));
}

std::optional<ScreenPoint> UinputEventPoster::cursorPosition() const
{
    std::lock_guard lock(mutex_);
    if (!created_) return std::nullopt;
    return cursor_;
}

void UinputEventPoster::stop()
{
    std::lock_guard lock(mutex_);
    if (!created_) return;
    Frame releases;
    for (std::uint16_t code : down_) releases.push_back(inputEvent(EV_KEY, code, 0));
    down_.clear();
    if (!releases.empty()) write(std::move(releases));
    // Destroying the device also makes the kernel release anything still down.
    control_->request(device_.get(), UI_DEV_DESTROY, 0);
    device_.reset();
    created_ = false;
}

} // namespace tovaro
