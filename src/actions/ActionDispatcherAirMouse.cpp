// The air-mouse half of ActionDispatcher: it shares the dispatcher's lock and permission rule.
#include "actions/ActionDispatcher.h"

#include "model/RemoteButtonCatalog.h"

#include <algorithm>
#include <cmath>

namespace tovaro {

namespace {

// The buttons the mode takes over, by HID usage; routing names them by their button codes.
struct MouseButtons {
    // Each code passes through the catalog's normalization so it compares equal to the codes
    // routing passes in.
    std::string up = RemoteButtonCatalog::normalizeUsageCode(0x0042);
    std::string down = RemoteButtonCatalog::normalizeUsageCode(0x0043);
    std::string left = RemoteButtonCatalog::normalizeUsageCode(0x0044);
    std::string right = RemoteButtonCatalog::normalizeUsageCode(0x0045);
    std::string ok = RemoteButtonCatalog::normalizeUsageCode(0x0041);
    std::string back = RemoteButtonCatalog::normalizeUsageCode(0x0224);
    std::string volumeUp = RemoteButtonCatalog::normalizeUsageCode(0x00E9);
    std::string volumeDown = RemoteButtonCatalog::normalizeUsageCode(0x00EA);
};

const MouseButtons& buttons()
{
    // Built once, on first use.
    static const MouseButtons codes;
    return codes;
}

constexpr double ticksPerSecond = 60;
// At 60 ticks per second the start speed of 5.5 points per tick is 330 points per second.
constexpr double initialSpeed = 5.5; // points per tick
// Speed is 5.5 + 18 × seconds held: 14.5 after half a second, reaching the cap of 22 after about
// 0.92 s.
constexpr double acceleration = 18; // points per tick, per second held
constexpr double maximumSpeed = 22; // points per tick
constexpr double squareRootOfTwo = 1.4142135623730951;
constexpr int32_t scrollLines = 4;

} // namespace

std::optional<ActionDispatcher::Direction> ActionDispatcher::directionOf(std::string_view code)
{
    const auto& b = buttons();
    if (code == b.up) return Direction::up;
    if (code == b.down) return Direction::down;
    if (code == b.left) return Direction::left;
    if (code == b.right) return Direction::right;
    return std::nullopt;
}

ActionDispatcher::Vector ActionDispatcher::mouseVector(int horizontal, int vertical, double speed)
{
    // Keeps the diagonal length equal to the speed: at 22 with both axes held, each component is
    // about 15.56.
    if (horizontal != 0 && vertical != 0) speed /= squareRootOfTwo;
    return Vector{speed * horizontal, speed * vertical};
}

bool ActionDispatcher::handleMouseModePress(std::string_view code)
{
    Guard guard(life_->lock);
    if (auto direction = directionOf(code)) {
        // Pressing a direction already held changes nothing; the loop starts only when none is
        // running.
        directions_.insert(*direction);
        startMouseLoopIfNeeded();
        return true;
    }
    const auto& b = buttons();
    if (code == b.ok) {
        click(false);
        return true;
    }
    if (code == b.back) {
        click(true);
        return true;
    }
    if (code == b.volumeUp) {
        scroll(scrollLines);
        return true;
    }
    if (code == b.volumeDown) {
        scroll(-scrollLines);
        return true;
    }
    return false;
}

bool ActionDispatcher::handleMouseModeRelease(std::string_view code)
{
    Guard guard(life_->lock);
    if (auto direction = directionOf(code)) {
        directions_.erase(*direction);
        // The loop stops only when the last direction goes up, and stopping clears the start time,
        // so the next press starts again from the initial speed.
        if (directions_.empty()) stopMouseLoopLocked();
        return true;
    }
    const auto& b = buttons();
    // Click and scroll buttons act on press; their release is only claimed.
    return code == b.ok || code == b.back || code == b.volumeUp || code == b.volumeDown;
}

void ActionDispatcher::stopMouseLoop()
{
    Guard guard(life_->lock);
    stopMouseLoopLocked();
}

// Lock held.
void ActionDispatcher::stopMouseLoopLocked()
{
    mouseTimer_.cancel();
    // The emptied timer lets the checks on mouseTimer_ see no loop, so the next direction press
    // starts a new one.
    mouseTimer_ = Timer();
    directions_.clear();
    mouseStartedAt_.reset();
}

bool ActionDispatcher::isMouseLoopRunning() const
{
    Guard guard(life_->lock);
    return static_cast<bool>(mouseTimer_);
}

// Lock held.
void ActionDispatcher::startMouseLoopIfNeeded()
{
    if (mouseTimer_) return;
    mouseStartedAt_ = queue_.now();
    // A tick of an earlier loop that was already queued when its loop stopped must not move the
    // cursor of this one.
    uint64_t token = ++mouseLoopToken_;
    std::weak_ptr<Life> weak = life_;
    // The first tick comes with no delay, then one every sixtieth of a second.
    mouseTimer_ = queue_.every(0, 1 / ticksPerSecond, [this, weak, token] {
        auto life = weak.lock();
        if (!life) return;
        Guard guard(life->lock);
        if (!life->alive) return;
        mouseTick(token);
    });
}

// Lock held.
void ActionDispatcher::mouseTick(uint64_t loopToken)
{
    // A stale loop's tick, a stopped loop or withdrawn permission moves nothing.
    if (loopToken != mouseLoopToken_ || !mouseStartedAt_ || !permitted()) return;
    auto held = [this](Direction d) { return directions_.count(d) ? 1 : 0; };
    // Opposite directions cancel: left and right together give 0.
    int h = held(Direction::right) - held(Direction::left);
    int v = held(Direction::down) - held(Direction::up);
    if (h == 0 && v == 0) return;
    auto position = poster_.cursorPosition();
    if (!position) return;
    // Speed grows with the time since the loop started, capped at the maximum.
    double speed = std::min((queue_.now() - *mouseStartedAt_) * acceleration + initialSpeed, maximumSpeed);
    Vector step = mouseVector(h, v, speed);
    if (!poster_.isReady()) return;
    poster_.post(PointerEvent{PointerEvent::Kind::move, ScreenPoint{position->x + step.dx, position->y + step.dy}, 0});
}

// Lock held.
void ActionDispatcher::click(bool rightButton)
{
    if (!permitted()) return;
    auto position = poster_.cursorPosition();
    if (!position) return;
    if (!poster_.isReady()) return;
    using Kind = PointerEvent::Kind;
    // Down and up at the current position, each with a click count of 1.
    poster_.post(PointerEvent{rightButton ? Kind::rightDown : Kind::leftDown, *position, 1});
    poster_.post(PointerEvent{rightButton ? Kind::rightUp : Kind::leftUp, *position, 1});
}

// Lock held.
void ActionDispatcher::scroll(int32_t lines)
{
    if (!permitted()) return;
    // Volume up scrolls by +4 lines, volume down by −4.
    if (poster_.isReady()) poster_.post(ScrollEvent{lines});
}

} // namespace tovaro
