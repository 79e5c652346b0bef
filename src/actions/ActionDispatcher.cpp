/*
 * Carries out mapped actions by posting synthetic key, media and text events through the poster,
 * or by handing shell commands and application paths to the launcher and workspace. Every modifier
 * press goes through setModifier, which counts presses per modifier and keeps activeModifiers_ in
 * press order, so a key combination, a timed tap or chord and a held button can share one modifier
 * while its flags change is posted only on the first press and the last release. Timed steps are
 * queued on the main queue carrying the generation they were scheduled under, and
 * releaseAllHeldLocked bumps that generation so pending steps do nothing. State is touched under
 * life_->lock, and queued closures reach it through a weak pointer to Life.
 */
#include "actions/ActionDispatcher.h"

#include "core/Text.h"
#include "model/MacKeyCodes.h"
#include "platform/ProcessLauncher.h"
#include "platform/Workspace.h"

#include <algorithm>

namespace tovaro {

namespace {

// Typed text is posted as TypedText events of at most this many UTF-16 units each.
constexpr int textChunkUnits = 20;

// Modifier step timings in milliseconds.
constexpr int tapUpMS = 45;
constexpr int holdUpMS = 120;
// A double tap goes down at 0, up at 35, down again at 115 and up at 155 ms.
constexpr int doubleTapTimesMS[] = {0, 35, 115, 155};
constexpr int chordSpacingMS = 25;
constexpr int chordReleaseAfterMS = 35;

// Valid entries of the action's modifier list, duplicates dropped keeping the first.
std::vector<ModifierName> modifierList(const MappedAction& action)
{
    // For example [shift, command, shift] becomes [shift, command].
    std::vector<ModifierName> out;
    for (ModifierName m : action.validModifiers())
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

// Permission can be withdrawn at any moment: every event is checked once more as it goes out.
template <typename Event> void postIfPermitted(EventPoster& poster, const Event& event)
{
    if (poster.access().allowed()) poster.post(event);
}

// "~" and "~/..." name the user's home folder.
std::string expandingTilde(const std::string& path, const std::string& home)
{
    // With home "/Users/a", "~/Apps/X.app" becomes "/Users/a/Apps/X.app"; "~other" does not start
    // with "~/" and comes back unchanged.
    if (path == "~") return home;
    if (path.starts_with("~/")) return home + path.substr(1);
    return path;
}

} // namespace

ActionDispatcher::ActionDispatcher(
    EventPoster& poster, ProcessLauncher& launcher, Workspace& workspace, MainQueue& queue, DesktopFlavour flavour)
    : poster_(poster)
    , launcher_(launcher)
    , workspace_(workspace)
    , queue_(queue)
    , flavour_(flavour)
{
}

ActionDispatcher::~ActionDispatcher()
{
    // Releasing and marking not alive happen under the same lock a queued closure takes, so a
    // closure that gets the lock afterwards sees alive false and returns.
    Guard guard(life_->lock);
    releaseAllHeldLocked();
    life_->alive = false;
}

bool ActionDispatcher::hasEventPostPermission() const
{
    return permitted();
}

bool ActionDispatcher::permitted() const
{
    return poster_.access().allowed();
}

ModifierKeys ActionDispatcher::modifierKeys(std::span<const ModifierName> modifiers)
{
    ModifierKeys keys;
    for (ModifierName m : modifiers) keys.insert(modifierKey(m));
    return keys;
}

std::vector<std::u16string> ActionDispatcher::chunkUTF16(std::u16string_view units, int maxUnits)
{
    std::vector<std::u16string> chunks;
    // A limit below 1 counts as 1, so every loop pass advances by at least one unit.
    size_t limit = static_cast<size_t>(std::max(maxUnits, 1));
    size_t start = 0;
    while (start < units.size()) {
        size_t length = std::min(units.size() - start, limit);
        bool reachesEnd = start + length == units.size();
        // The mask test finds a high surrogate as the chunk's last unit; the chunk gives it to the
        // next chunk, or, when it is a single unit, takes its partner too. With limit 3 and "a b H
        // L", the chunks are "ab" and "HL". A high surrogate at the very end is left as it is.
        if (!reachesEnd && (units[start + length - 1] & 0xFC00) == 0xD800) {
            if (length > 1)
                --length;
            else
                ++length;
        }
        chunks.emplace_back(units.substr(start, length));
        start += length;
    }
    return chunks;
}

std::vector<std::u16string> ActionDispatcher::chunkUTF16(std::string_view utf8, int maxUnits)
{
    // The converted string lives until the inner call has returned its chunks.
    return chunkUTF16(std::u16string_view(text::toUTF16(utf8)), maxUnits);
}

bool ActionDispatcher::trigger(const MappedAction& action)
{
    switch (action.kind) {
    case ActionKind::none:
        return true;
    case ActionKind::keyCombo: {
        // The permission and the key code are checked before the lock is taken; keyCombo expects
        // the lock held.
        if (!permitted() || !action.keyCode) return false;
        // A code that names no key cannot be posted.
        auto key = keyForMacKeyCode(*action.keyCode);
        if (!key) return false;
        Guard guard(life_->lock);
        return keyCombo(*key, modifierList(action));
    }
    case ActionKind::modifierTap: {
        if (!permitted()) return false;
        // Without a named modifier a tap uses fn; it goes down now and up 45 ms later.
        ModifierName m = action.modifierCase().value_or(ModifierName::fn);
        runModifierSteps({{0, m, true}, {tapUpMS, m, false}});
        return true;
    }
    case ActionKind::modifierHold: {
        if (!permitted()) return false;
        ModifierName m = action.modifierCase().value_or(ModifierName::fn);
        runModifierSteps({{0, m, true}, {holdUpMS, m, false}});
        return true;
    }
    case ActionKind::doubleModifier: {
        if (!permitted()) return false;
        ModifierName m = action.modifierCase().value_or(ModifierName::option);
        runModifierSteps({{doubleTapTimesMS[0], m, true}, {doubleTapTimesMS[1], m, false},
            {doubleTapTimesMS[2], m, true}, {doubleTapTimesMS[3], m, false}});
        return true;
    }
    case ActionKind::modifierChord: {
        if (!permitted()) return false;
        auto modifiers = modifierList(action);
        // A chord needs at least one valid modifier, otherwise nothing is queued and the action
        // fails.
        if (modifiers.empty()) return false;
        runModifierSteps(chordSteps(modifiers));
        return true;
    }
    case ActionKind::media: {
        if (!permitted()) return false;
        auto media = action.mediaCase();
        // Fails when the action carries no media case or the poster is not ready.
        return media && postMediaKey(*media);
    }
    case ActionKind::system: {
        auto system = action.systemCase();
        if (!system) return false;
        // A program posts no events, so it runs whatever the permission.
        if (effect(*system, flavour_).kind == SystemActionEffect::Kind::program) return performSystemAction(*system);
        return permitted() && performSystemAction(*system);
    }
    case ActionKind::toggleMouseMode:
        // Counts as performed even when no callback is set.
        if (onToggleMouseMode) onToggleMouseMode();
        return true;
    case ActionKind::text:
        // Missing or empty text fails.
        if (!permitted() || !action.payload || action.payload->empty()) return false;
        return postText(*action.payload);
    case ActionKind::shell:
        // Shell commands and application launches post no events and skip the permission check.
        return runShell(action.payload);
    case ActionKind::openApp:
        return openApplication(action.payload);
    }
    // Reached only for a kind value none of the cases above names.
    return false;
}

// Lock held.
bool ActionDispatcher::keyCombo(Key key, const std::vector<ModifierName>& modifiers)
{
    if (!poster_.isReady()) return false;
    // Only what this combination pressed is released again: a modifier that could not be pressed
    // (permission withdrawn meanwhile) must not take a count away from another holder.
    std::vector<ModifierName> pressed;
    for (ModifierName m : modifiers)
        if (setModifier(m, true)) pressed.push_back(m);
    // The strokes carry every modifier down at this moment, including those other actions hold.
    const ModifierKeys held = modifierKeys(activeModifiers_);
    postIfPermitted(poster_, KeyStroke{key, true, held});
    postIfPermitted(poster_, KeyStroke{key, false, held});
    // Modifiers go up in the reverse of the order they went down.
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) setModifier(*it, false);
    return true;
}

// Lock held.
bool ActionDispatcher::setModifier(ModifierName modifier, bool down)
{
    if (down) {
        // A refused press returns false without touching the count, so the caller must not release
        // it later.
        if (!permitted()) return false;
        int& count = modifierCounts_[modifier];
        if (count == 0) {
            // The modifier joins activeModifiers_ before the flags change is posted, so the posted
            // flags include it.
            activeModifiers_.push_back(modifier);
            postFlagsChanged(modifier, true);
        }
        ++count;
        return true;
    }
    auto it = modifierCounts_.find(modifier);
    // Releasing a modifier nobody holds does nothing.
    if (it == modifierCounts_.end()) return true;
    if (it->second > 1) {
        --it->second;
        return true;
    }
    modifierCounts_.erase(it);
    // Removed before posting, so the key-up's flags no longer include it.
    std::erase(activeModifiers_, modifier);
    if (permitted()) postFlagsChanged(modifier, false);
    return true;
}

// Lock held; activeModifiers_ already holds the state after this change.
void ActionDispatcher::postFlagsChanged(ModifierName modifier, bool down)
{
    if (!poster_.isReady()) return;
    postIfPermitted(poster_, KeyStroke{modifierKey(modifier), down, modifierKeys(activeModifiers_), true});
}

std::vector<ActionDispatcher::ModifierStep> ActionDispatcher::chordSteps(const std::vector<ModifierName>& modifiers)
{
    std::vector<ModifierStep> steps;
    int n = static_cast<int>(modifiers.size());
    // For [shift, command]: downs at 0 and 25 ms; releases start at 25 + 35 = 60, so command goes
    // up at 60 and shift at 85, in reverse order.
    for (int i = 0; i < n; ++i) steps.push_back({i * chordSpacingMS, modifiers[i], true});
    int release = (n - 1) * chordSpacingMS + chordReleaseAfterMS;
    for (int i = n - 1; i >= 0; --i, release += chordSpacingMS) steps.push_back({release, modifiers[i], false});
    return steps;
}

void ActionDispatcher::runModifierSteps(const std::vector<ModifierStep>& steps)
{
    Guard guard(life_->lock);
    if (!permitted()) return;
    // releaseAllHeldLocked increments generation_, so steps queued before it compare unequal and
    // are skipped.
    uint64_t generation = generation_;
    // One sequence is shared by all steps of this run, so an up step releases only what a down
    // step of the same run pressed.
    auto sequence = std::make_shared<ModifierSequence>();
    std::weak_ptr<Life> weak = life_;
    for (const ModifierStep& step : steps) {
        if (step.delayMS == 0) {
            // Zero-delay steps run at once; the recursive lock lets performStep reach setModifier
            // while it is held here.
            performStep(step, *sequence);
            continue;
        }
        // A step is withdrawn by the generation it carries, not by its handle.
        queue_
            .after(step.delayMS / 1000.0,
                [this, weak, generation, sequence, step] {
                    auto life = weak.lock();
                    if (!life) return;
                    Guard guard(life->lock);
                    if (!life->alive || generation_ != generation) return;
                    performStep(step, *sequence);
                })
            .detach();
    }
}

// Lock held.
void ActionDispatcher::performStep(const ModifierStep& step, ModifierSequence& sequence)
{
    if (step.down) {
        if (setModifier(step.modifier, true)) sequence.pressed.insert(step.modifier);
        return;
    }
    // An up step whose down was refused releases nothing and leaves other holders' counts alone.
    if (sequence.pressed.erase(step.modifier) > 0) setModifier(step.modifier, false);
}

bool ActionDispatcher::postMediaKey(MediaAction media)
{
    if (!poster_.isReady()) return false;
    postIfPermitted(poster_, MediaKeyStroke{mediaKey(media), true});
    postIfPermitted(poster_, MediaKeyStroke{mediaKey(media), false});
    return true;
}

bool ActionDispatcher::performSystemAction(SystemAction action)
{
    const SystemActionEffect how = effect(action, flavour_);
    // Programs run without the lock; a key combination needs it for keyCombo.
    if (how.kind == SystemActionEffect::Kind::program) {
        launcher_.run(std::string(how.program), std::vector<std::string>(how.arguments.begin(), how.arguments.end()));
        return true;
    }
    Guard guard(life_->lock);
    return keyCombo(how.key, std::vector<ModifierName>(how.modifiers.begin(), how.modifiers.end()));
}

bool ActionDispatcher::postText(const std::string& text)
{
    Guard guard(life_->lock);
    // Typed characters see the modifiers other actions hold, like every other key event.
    const ModifierKeys held = modifierKeys(activeModifiers_);
    for (const std::u16string& chunk : chunkUTF16(std::string_view(text), textChunkUnits)) {
        // Readiness is checked per chunk; when it fails midway, earlier chunks have already been
        // posted and the result is false.
        if (!poster_.isReady()) return false;
        postIfPermitted(poster_, TypedText{chunk, held});
    }
    return true;
}

bool ActionDispatcher::runShell(const std::optional<std::string>& payload)
{
    // A payload of only blanks is rejected.
    std::string command = text::trimmed(payload.value_or(""));
    if (command.empty()) return false;
    launcher_.runShellCommand(command);
    return true;
}

bool ActionDispatcher::openApplication(const std::optional<std::string>& payload)
{
    std::string target = text::trimmed(payload.value_or(""));
    if (target.empty()) return false;
    std::string path = expandingTilde(target, workspace_.homeDirectory());
    // When the expanded path names no file, the trimmed target is looked up as an application
    // name.
    if (!workspace_.fileExists(path)) {
        auto found = workspace_.applicationPath(target);
        if (!found) return false;
        path = *found;
    }
    workspace_.openApplication(path);
    return true;
}

void ActionDispatcher::beginHold(const MappedAction& action)
{
    if (action.kind != ActionKind::modifierHold) return;
    auto modifier = action.modifierCase();
    if (!modifier) return;
    Guard guard(life_->lock);
    // A repeated begin for a modifier already held is ignored, so it adds no second count.
    if (held_.count(*modifier)) return;
    // held_ records only a press that succeeded, so endHold releases only what beginHold pressed.
    if (setModifier(*modifier, true)) held_.insert(*modifier);
}

void ActionDispatcher::endHold(const MappedAction& action)
{
    if (action.kind != ActionKind::modifierHold) return;
    auto modifier = action.modifierCase();
    if (!modifier) return;
    Guard guard(life_->lock);
    // An end without a recorded begin does nothing.
    if (held_.erase(*modifier) > 0) setModifier(*modifier, false);
}

void ActionDispatcher::releaseAllHeld()
{
    Guard guard(life_->lock);
    releaseAllHeldLocked();
}

void ActionDispatcher::releaseAllHeldLocked()
{
    ++generation_;
    held_.clear();
    // Counts are dropped wholesale rather than through setModifier, so every held modifier goes up
    // exactly once below.
    modifierCounts_.clear();
    while (!activeModifiers_.empty()) {
        // Popping from the back releases keys in reverse press order, and each posted flag state
        // excludes the popped key and those pressed after it.
        ModifierName m = activeModifiers_.back();
        activeModifiers_.pop_back();
        if (permitted()) postFlagsChanged(m, false);
    }
    stopMouseLoopLocked();
}

ActionDispatcher::ModifierState ActionDispatcher::modifierState() const
{
    Guard guard(life_->lock);
    // Returns a copy taken under the lock.
    return ModifierState{activeModifiers_, modifierCounts_, held_};
}

} // namespace tovaro
