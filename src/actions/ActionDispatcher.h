#pragma once

#include "core/MainQueue.h"
#include "model/MappedAction.h"
#include "platform/EventPoster.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovaro {

class ProcessLauncher;
class Workspace;

// Turns one MappedAction into effects: synthetic keyboard, media-key and mouse events, typed
// text, a shell command, an application launch, and the air-mouse mode. It reference-counts the
// modifier keys it holds down, so overlapping actions (a held modifier plus a key combination
// with the same modifier) press and release every modifier key exactly once.
//
// Callers are on the main queue; delayed modifier steps and the 60 Hz cursor loop run there too.
// Every piece of modifier and air-mouse state is guarded by one recursive lock, so the keyboard,
// media, text and air-mouse operations are also safe from other threads (opening an application
// and the mouse-mode callback are not: the workspace and the owner are main-queue only). Queued
// work holds the dispatcher weakly.
class ActionDispatcher {
public:
    // `flavour` says how the desktop actions are performed (the shortcut or program of that desktop).
    ActionDispatcher(EventPoster& poster, ProcessLauncher& launcher, Workspace& workspace, MainQueue& queue,
        DesktopFlavour flavour = DesktopFlavour::macOS);
    // Releases every modifier still held, as releaseAllHeld() does.
    ~ActionDispatcher();
    ActionDispatcher(const ActionDispatcher&) = delete;
    ActionDispatcher& operator=(const ActionDispatcher&) = delete;

    DesktopFlavour flavour() const { return flavour_; }

    // Called by a toggleMouseMode action; the owner flips the mode. Set before the first action.
    std::function<void()> onToggleMouseMode;

    // Performs the action once. True when it was performed (or needs nothing); false when it was
    // not: no permission to post events, a required field missing, an event that cannot be
    // created, no application found.
    bool trigger(const MappedAction& action);
    // Press and release the modifier of a modifierHold action for as long as its button is down.
    // Other actions are ignored.
    void beginHold(const MappedAction& action);
    void endHold(const MappedAction& action);
    // Releases every modifier this dispatcher holds, drops the delayed modifier steps not yet run
    // and stops the air-mouse loop.
    void releaseAllHeld();

    // Synthetic input is allowed and takes effect.
    bool hasEventPostPermission() const;
    // The modifier keys down while `modifiers` are.
    static ModifierKeys modifierKeys(std::span<const ModifierName> modifiers);
    // Splits UTF-16 text into chunks of at most `maxUnits` units (below 1 counts as 1) without
    // splitting a surrogate pair; a single-unit chunk that would split one takes both units.
    static std::vector<std::u16string> chunkUTF16(std::u16string_view units, int maxUnits);
    static std::vector<std::u16string> chunkUTF16(std::string_view utf8, int maxUnits);

    // Air-mouse mode: the direction buttons move the cursor, OK and Back click, the volume
    // buttons scroll. Each returns true when the code is one of those eight buttons.
    bool handleMouseModePress(std::string_view code);
    bool handleMouseModeRelease(std::string_view code);
    // Stops the cursor loop and forgets the held directions.
    void stopMouseLoop();
    struct Vector {
        double dx = 0;
        double dy = 0;
        bool operator==(const Vector&) const = default;
    };
    // speed × (horizontal, vertical), speed divided by √2 first when both are non-zero.
    static Vector mouseVector(int horizontal, int vertical, double speed);

    // A snapshot of the modifier state, for diagnostics and tests.
    struct ModifierState {
        std::vector<ModifierName> activeModifiers; // keys down, in the order they went down
        std::map<ModifierName, int> modifierCounts;
        std::set<ModifierName> held;
        bool operator==(const ModifierState&) const = default;
    };
    ModifierState modifierState() const;
    bool isMouseLoopRunning() const;

private:
    enum class Direction { up, down, left, right };
    struct ModifierStep {
        int delayMS = 0;
        ModifierName modifier = ModifierName::fn;
        bool down = false;
    };
    // The modifiers one run of steps has pressed and not yet released.
    struct ModifierSequence {
        std::set<ModifierName> pressed;
    };
    // Shared with queued work, which holds it weakly; `alive` turns false when the dispatcher
    // goes away, under the lock, so work that gets the lock afterwards leaves `this` alone.
    struct Life {
        std::recursive_mutex lock;
        bool alive = true;
    };
    using Guard = std::lock_guard<std::recursive_mutex>;

    bool permitted() const;
    bool keyCombo(Key key, const std::vector<ModifierName>& modifiers);
    bool setModifier(ModifierName modifier, bool down);
    void postFlagsChanged(ModifierName modifier, bool down);
    void runModifierSteps(const std::vector<ModifierStep>& steps);
    void performStep(const ModifierStep& step, ModifierSequence& sequence);
    static std::vector<ModifierStep> chordSteps(const std::vector<ModifierName>& modifiers);
    bool postMediaKey(MediaAction media);
    bool performSystemAction(SystemAction action);
    bool postText(const std::string& text);
    bool runShell(const std::optional<std::string>& payload);
    bool openApplication(const std::optional<std::string>& payload);
    void releaseAllHeldLocked();

    static std::optional<Direction> directionOf(std::string_view code);
    void startMouseLoopIfNeeded();
    void stopMouseLoopLocked();
    void mouseTick(uint64_t loopToken);
    void click(bool rightButton);
    void scroll(int32_t lines);

    EventPoster& poster_;
    ProcessLauncher& launcher_;
    Workspace& workspace_;
    MainQueue& queue_;
    const DesktopFlavour flavour_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();

    // Guarded by life_->lock.
    uint64_t generation_ = 0;
    std::set<ModifierName> held_;
    std::map<ModifierName, int> modifierCounts_;
    std::vector<ModifierName> activeModifiers_;
    std::set<Direction> directions_;
    std::optional<double> mouseStartedAt_;
    Timer mouseTimer_;
    uint64_t mouseLoopToken_ = 0;
};

} // namespace tovaro
