// Randomized sequences of holds, combinations, timed modifier steps, chords and releases, checked
// after every operation and every timed step against the modifier invariant and against the keys
// that the posted events say are down.
#include "actions/ActionDispatcher.h"

#include "core/ManualMainQueue.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimProcessLauncher.h"
#include "platform/sim/SimWorkspace.h"
#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

// "hyper" is drawn like the others so that invalid names reach every operation: holds ignore it
// and chords and combos skip it.
const std::vector<std::string> modifierNames
    = {"command", "option", "control", "shift", "fn", "rightOption", "rightCommand", "hyper"};

// Maps a posted key back to its modifier by searching every ModifierName case; replay treats
// nullopt as a failure.
std::optional<ModifierName> modifierForKey(Key key)
{
    for (ModifierName m : allCases<ModifierName>())
        if (modifierKey(m) == key) return m;
    return std::nullopt;
}

// Each run owns its seeded generator, manual queue, poster and dispatcher, so one seed always
// replays the same operations with the same timing, and log_ records them so a failure can be
// retraced.
class RandomSequence {
public:
    RandomSequence(uint32_t seed, bool flipPermissions)
        : random_(seed)
        , flipPermissions_(flipPermissions)
    {
        // Every posted event is replayed into down_ at the moment it is posted, so down_ is the
        // set of modifier keys that the posted events have left down.
        poster_.setOnPost([this](const SimEventPoster::Posted& p) { replay(p); });
    }

    // Empty when every check held; otherwise what failed, after the operations that led there.
    std::string play(int operations)
    {
        // Stops at the first failure, since later checks would only report its consequences.
        for (int i = 0; i < operations && failure_.empty(); ++i) {
            step();
            check();
        }
        // The closing releases run only for a run that has held so far, and a failure comes back
        // with the log of the operations that led to it.
        if (failure_.empty()) finish();
        return failure_.empty() ? std::string() : failure_ + "\noperations:" + log_.str();
    }

    size_t presses() const { return presses_; }

private:
    std::string pick() { return modifierNames[random_() % modifierNames.size()]; }
    std::vector<std::string> pickList(size_t most)
    {
        // The list has between 0 and `most` names, so empty chords and combos without modifiers
        // are drawn too.
        std::vector<std::string> out(random_() % (most + 1));
        for (auto& m : out) m = pick();
        return out;
    }
    void step()
    {
        // Ten-way draw: holds begin on 0–1 and end on 2, then combo, timed modifier action, chord
        // and system action; 7 and 8 fall through to advancing time unless their own extra draws
        // pick releaseAll or a permission change. Changing the order of draws changes the sequence
        // of every seed.
        switch (random_() % 10) {
        case 0:
        case 1: {
            auto m = pick();
            log_ << " begin(" << m << ")";
            dispatcher_.beginHold(withModifier(ActionKind::modifierHold, m));
            // beginHold ignores "hyper", so it is left out of the holds that finish may end; end
            // may name a modifier never begun, which must change nothing.
            if (m != "hyper") begun_.insert(m);
            break;
        }
        case 2: {
            auto m = pick();
            log_ << " end(" << m << ")";
            dispatcher_.endHold(withModifier(ActionKind::modifierHold, m));
            break;
        }
        case 3: {
            // Two draws in this order: the key, then the modifiers.
            const auto key = static_cast<uint16_t>(random_() % 50);
            const MappedAction a = combo(key, pickList(3));
            log_ << " combo[" << a.modifiers->size() << "]";
            dispatcher_.trigger(a);
            break;
        }
        case 4: {
            static const ActionKind kinds[]
                = {ActionKind::modifierTap, ActionKind::modifierHold, ActionKind::doubleModifier};
            ActionKind kind = kinds[random_() % 3];
            auto m = pick();
            log_ << " " << rawValue(kind) << "(" << m << ")";
            dispatcher_.trigger(withModifier(kind, m));
            break;
        }
        case 5: {
            const MappedAction a = chord(pickList(4));
            log_ << " chord[" << a.modifiers->size() << "]";
            dispatcher_.trigger(a);
            break;
        }
        case 6: {
            // Each of these four shortcuts posts at least one modifier on the default desktop
            // flavour, so they pass through the shared modifier counts.
            static const char* systems[] = {"spotlight", "lockScreen", "screenshotArea", "appSwitch"};
            const MappedAction a = systemAction(systems[random_() % 4]);
            log_ << " system(" << *a.systemAction << ")";
            dispatcher_.trigger(a);
            break;
        }
        case 7:
            if (random_() % 4 == 0) {
                log_ << " releaseAll";
                dispatcher_.releaseAllHeld();
                // releaseAllHeld forgets every hold, so ending them later must not be attempted.
                begun_.clear();
                break;
            }
            [[fallthrough]];
        case 8: {
            if (flipPermissions_ && random_() % 3 == 0) {
                // Only the runs that flip permissions draw this, so the runs without flips never
                // lose a release.
                bool allowed = random_() % 2;
                log_ << " permission(" << allowed << ")";
                poster_.setEffective(allowed);
                break;
            }
            [[fallthrough]];
        }
        default: {
            // Land on the step times now and then: 25, 35, 45 ... ms apart.
            int ms = random_() % 2 ? static_cast<int>(random_() % 200) : static_cast<int>(random_() % 8) * 5 + 20;
            log_ << " +" << ms << "ms";
            // The log keeps whole milliseconds, and the queue gets exactly that many.
            advance(ms / 1000.0);
            break;
        }
        }
    }

    // Runs the queue one due time at a time, checking after each.
    void advance(double seconds)
    {
        // The timed steps due up to the target run one due time at a time, with a check after
        // each, so a broken state between two steps of one timetable is caught.
        double target = queue_.now() + seconds;
        while (failure_.empty()) {
            auto due = queue_.nextDue();
            if (!due || *due > target) break;
            queue_.advanceTo(*due);
            check();
        }
        // Time ends at the target even when nothing more is due or a failure cut the loop short.
        queue_.advanceTo(target);
    }

    void fail(const std::string& what)
    {
        // Only the first failure is kept.
        if (failure_.empty()) failure_ = what;
    }

    void replay(const SimEventPoster::Posted& posted)
    {
        // Releases posted without permission are lost by design: the machine view is only exact
        // while posting stays allowed.
        const auto* key = std::get_if<KeyStroke>(&posted.event);
        // Non-key events carry no modifier change; in runs with flips the whole machine view is
        // skipped, as the comment above explains.
        if (!key || flipPermissions_) return;
        std::vector<ModifierName> downList(down_.begin(), down_.end());
        if (!key->modifierChange) {
            // A plain key stroke must carry exactly the modifiers that are down when it is posted.
            if (key->modifiers != ActionDispatcher::modifierKeys(downList))
                fail("key stroke modifiers differ from keys down");
            return;
        }
        auto m = modifierForKey(key->key);
        if (!m) return fail("modifier change of a key that is no modifier");
        if (key->down) {
            if (!down_.insert(*m).second) fail("modifier pressed twice: " + std::string(rawValue(*m)));
            ++presses_;
        } else if (down_.erase(*m) == 0) {
            fail("modifier released while up: " + std::string(rawValue(*m)));
        }
        // A modifier change must carry the modifiers that are down after it takes effect, so a
        // release carries only those that remain.
        downList.assign(down_.begin(), down_.end());
        if (key->modifiers != ActionDispatcher::modifierKeys(downList)) fail("modifier change carries wrong modifiers");
    }

    void check()
    {
        // The invariant: no modifier is active twice, every active modifier has a count of at
        // least 1, every count belongs to an active modifier, and every held modifier is active.
        // In runs without flips the active set must also equal the keys the events left down.
        auto state = dispatcher_.modifierState();
        std::set<ModifierName> active(state.activeModifiers.begin(), state.activeModifiers.end());
        if (active.size() != state.activeModifiers.size()) return fail("a modifier is active twice");
        for (ModifierName m : active) {
            auto it = state.modifierCounts.find(m);
            if (it == state.modifierCounts.end() || it->second < 1)
                return fail("active without count: " + std::string(rawValue(m)));
        }
        for (const auto& [m, count] : state.modifierCounts)
            if (count < 1 || !active.count(m)) return fail("count without being active: " + std::string(rawValue(m)));
        for (ModifierName m : state.held)
            if (!active.count(m)) return fail("held but not active: " + std::string(rawValue(m)));
        if (!flipPermissions_ && active != down_) fail("active modifiers differ from keys down");
    }

    void finish()
    {
        // Permission is restored first so that the closing releases can be posted.
        poster_.setEffective(true);
        if (random_() % 2) {
            log_ << " | endHolds";
            for (const auto& m : begun_) dispatcher_.endHold(withModifier(ActionKind::modifierHold, m));
        } else {
            log_ << " | releaseAll";
            dispatcher_.releaseAllHeld();
        }
        // A second lets every pending timed step run before the final checks.
        advance(1);
        check();
        if (!dispatcher_.modifierState().activeModifiers.empty()) fail("modifiers still active at the end");
        // Without flips, down_ must end empty, so every press was matched by exactly one release.
        if (!flipPermissions_ && !down_.empty()) fail("a press has no matching release");
    }

    std::mt19937 random_;
    bool flipPermissions_;
    ManualMainQueue queue_;
    SimEventPoster poster_{queue_.clock()};
    SimProcessLauncher launcher_;
    SimWorkspace workspace_;
    ActionDispatcher dispatcher_{poster_, launcher_, workspace_, queue_};
    // The names whose holds were begun and not yet cleared by releaseAll, ended one by one in
    // finish.
    std::set<std::string> begun_;
    std::set<ModifierName> down_;
    size_t presses_ = 0;
    std::string failure_;
    std::ostringstream log_;
};

} // namespace

TEST(ActionDispatcherModifierProperty, EveryRandomSequenceKeepsTheInvariantAndMatchesEveryPress)
{
    size_t presses = 0;
    // 3000 seeds of 40 operations each; ASSERT stops at the first failing seed and names it, so
    // the failure can be replayed.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        RandomSequence run(seed, false);
        std::string failure = run.play(40);
        ASSERT_EQ(failure, "") << "seed " << seed;
        presses += run.presses();
    }
    // More presses than runs shows that the sequences do reach the keys instead of being dropped
    // along the way.
    EXPECT_GT(presses, 3000u); // the sequences do press keys
}

TEST(ActionDispatcherModifierProperty, TheInvariantSurvivesPermissionChanges)
{
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        // Here down_ is not compared, because posts lost to withdrawn permission are never
        // replayed; only the invariant and an empty active set at the end are checked.
        RandomSequence run(seed, true);
        ASSERT_EQ(run.play(40), "") << "seed " << seed;
    }
}
