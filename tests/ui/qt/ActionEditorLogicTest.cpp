/*
 * Tests the logic behind the action editor and picker. CustomActionState turns a MappedAction into
 * editor fields and builds it back, and the custom editor offers a fixed list of kinds and forms.
 * The picker has its entries and label for a button binding, and presets get desktop-specific
 * titles. Helpers apply an edited action to a binding's press or long press. Actions come from
 * shared builders such as combo, media, chord, withPayload, withModifier and systemAction. Each
 * test builds its own binding with back().
 */
#include "ui/qt/ActionEditorLogic.h"

#include "model/RemoteButtonCatalog.h"
#include "support/ActionBuilders.h"

#include <gtest/gtest.h>

#include <set>

using namespace tovaro;
using namespace tovaro::test::actions;

namespace {

// A back-button binding with code "0x0224", its title and symbol, combo(53) as the press, and an
// optional long press.
ButtonBinding back(std::optional<MappedAction> longPress = std::nullopt)
{
    return ButtonBinding{"0x0224", "返回键 (Back)", "arrow.uturn.backward.circle", combo(53), std::move(longPress)};
}

} // namespace

TEST(CustomActionEditor, StartsFromTheActionAndBuildsOnlyTheFieldsOfTheKind)
{
    struct Case {
        const char* name;
        MappedAction initial;
        // Changes made in the editor before saving; shownKind is the kind it opens on.
        std::function<void(CustomActionState&)> edit;
        ActionKind shownKind;
        MappedAction saved;
    };
    // Kinds the editor cannot show, such as a key combination, open on empty text. A chord keeps
    // its kind but builds the empty action. An unknown modifier becomes fn, and an unknown system
    // name becomes appSwitch. Fields the built kind does not use, such as a media key, the repeat
    // flag or a payload, are dropped.
    const std::vector<Case> cases{
        {"a recorded combination opens on an empty text", combo(21, {"shift", "command"}), nullptr, ActionKind::text,
            withPayload(ActionKind::text, "")},
        {"media volume down repeating saves unchanged", media("volume_down", true), nullptr, ActionKind::media,
            media("volume_down", true)},
        {"media switched to system drops the media key and the repeat", media("volume_down", true),
            [](CustomActionState& s) { s.kind = ActionKind::system; }, ActionKind::media, systemAction("appSwitch")},
        {"a modifier chord keeps its kind and saves as the empty action", chord({"fn", "shift"}), nullptr,
            ActionKind::modifierChord, MappedAction::none()},
        {"unknown raw values fall back to fn", withModifier(ActionKind::modifierTap, "hyper"), nullptr,
            ActionKind::modifierTap, withModifier(ActionKind::modifierTap, "fn")},
        {"a double tap keeps its modifier and never repeats",
            [] {
                // The immediately called lambda sets repeatable, which the builder does not take,
                // to show that a double tap drops it.
                MappedAction a = withModifier(ActionKind::doubleModifier, "rightOption");
                a.repeatable = true;
                return a;
            }(),
            nullptr, ActionKind::doubleModifier, withModifier(ActionKind::doubleModifier, "rightOption")},
        {"an empty shell command is saved as typed", withPayload(ActionKind::shell, std::nullopt), nullptr,
            ActionKind::shell, withPayload(ActionKind::shell, "")},
        {"text switched to an application keeps the typed value", withPayload(ActionKind::text, "Safari"),
            [](CustomActionState& s) { s.kind = ActionKind::openApp; }, ActionKind::text,
            withPayload(ActionKind::openApp, "Safari")},
        {"the air-mouse toggle carries nothing", MappedAction{.kind = ActionKind::toggleMouseMode, .payload = "x"},
            nullptr, ActionKind::toggleMouseMode, MappedAction{.kind = ActionKind::toggleMouseMode}},
        {"a system action with an unknown name falls back to the app switch", systemAction("reboot"), nullptr,
            ActionKind::system, systemAction("appSwitch")},
    };
    for (const auto& c : cases) {
        // The shown kind is checked before the edit. An edit that changes the kind, as in the
        // media-to-system case, then builds from the fields already loaded.
        CustomActionState state = CustomActionState::from(c.initial);
        EXPECT_EQ(state.kind, c.shownKind) << c.name;
        if (c.edit) c.edit(state);
        EXPECT_EQ(state.build(), c.saved) << c.name;
    }
}

TEST(CustomActionEditor, OffersTheTenKindsWithTheirFormsAndNeitherCombinationsNorChords)
{
    const auto& kinds = customEditorKinds();
    // There are exactly ten kinds, from none to toggleMouseMode, and neither keyCombo nor
    // modifierChord is among them.
    EXPECT_EQ(kinds.size(), 10u);
    EXPECT_EQ(kinds.front(), ActionKind::none);
    EXPECT_EQ(kinds.back(), ActionKind::toggleMouseMode);
    std::set<ActionKind> offered(kinds.begin(), kinds.end());
    EXPECT_FALSE(offered.count(ActionKind::keyCombo));
    EXPECT_FALSE(offered.count(ActionKind::modifierChord));
    // A sample of how kinds map to editor forms.
    EXPECT_EQ(customActionForm(ActionKind::doubleModifier), CustomActionForm::modifier);
    EXPECT_EQ(customActionForm(ActionKind::media), CustomActionForm::media);
    EXPECT_EQ(customActionForm(ActionKind::openApp), CustomActionForm::application);
    EXPECT_EQ(customActionForm(ActionKind::toggleMouseMode), CustomActionForm::nothing);
}

TEST(ActionPicker, ListsRecordCustomAndTheCatalogWithTheCurrentActionChecked)
{
    // true selects the long press. The entries are record, custom, a separator, then one per
    // catalog preset, so there are 3 plus the preset count.
    auto entries = pickerEntries(back(), true, DesktopFlavour::macOS);
    ASSERT_EQ(entries.size(), 3 + RemoteButtonCatalog::presets().size());
    EXPECT_EQ(entries[0].id, "rec");
    EXPECT_EQ(entries[0].title, "录制快捷键 / 修饰键…");
    EXPECT_EQ(entries[0].symbol, "record.circle");
    EXPECT_EQ(entries[1].title, "自定义文本 / Shell / 应用…");
    EXPECT_EQ(entries[2].effect, PickerEntry::Effect::separator);
    // Without a long press the empty action, the catalog's first preset, is the checked one.
    EXPECT_EQ(entries[3].id, "none");
    // A missing long press counts as the empty action, so the first preset is checked, and exactly
    // one entry is checked in all.
    EXPECT_TRUE(entries[3].checked);
    int checked = 0;
    for (const auto& entry : entries) checked += entry.checked ? 1 : 0;
    EXPECT_EQ(checked, 1);

    auto press = pickerEntries(back(), false, DesktopFlavour::macOS);
    // For the press, combo(53) matches the preset with id "esc", so that entry alone is checked.
    for (const auto& entry : press) EXPECT_EQ(entry.checked, entry.id == "esc") << entry.id;
}

TEST(ActionPicker, LabelShowsRecordingTheEmptyActionMutedOrTheSummary)
{
    // The arguments are the binding, the long-press flag, the recording flag and the desktop. A
    // missing long press gives the empty style with the empty action's summary, a press gives the
    // action style, and recording replaces both with its prompt.
    EXPECT_EQ(pickerLabel(back(), true, false, DesktopFlavour::macOS).style, PickerLabel::Style::empty);
    EXPECT_EQ(pickerLabel(back(), true, false, DesktopFlavour::macOS).text, MappedAction::none().summary());
    EXPECT_EQ(pickerLabel(back(), false, false, DesktopFlavour::macOS).style, PickerLabel::Style::action);
    auto recording = pickerLabel(back(), false, true, DesktopFlavour::macOS);
    EXPECT_EQ(recording.text, "请按键 (Esc 取消)…");
    EXPECT_EQ(recording.style, PickerLabel::Style::recording);
    // A desktop action names the desktop's shortcut.
    auto lock = back(systemAction("appSwitch"));
    // On a Linux desktop the appSwitch summary names that desktop's Alt+Tab shortcut.
    EXPECT_EQ(pickerLabel(lock, true, false, DesktopFlavour::linuxDesktop).text, "切换上一应用 (Alt+Tab)");
}

TEST(ActionPicker, DesktopPresetsAreTitledForTheDesktopGiven)
{
    // On macOS every preset keeps its own title. On Linux only system presets take their action's
    // summary for that desktop.
    for (const auto& preset : RemoteButtonCatalog::presets()) {
        EXPECT_EQ(presetTitle(preset, DesktopFlavour::macOS), preset.title) << preset.id;
        if (preset.action.kind == ActionKind::system)
            EXPECT_EQ(
                presetTitle(preset, DesktopFlavour::linuxDesktop), preset.action.summary(DesktopFlavour::linuxDesktop))
                << preset.id;
        else
            EXPECT_EQ(presetTitle(preset, DesktopFlavour::linuxDesktop), preset.title) << preset.id;
    }
}

TEST(BindingEdits, TheEmptyActionRemovesALongPressButIsStoredAsAPress)
{
    auto binding = back(systemAction("spotlight"));
    // Choosing the empty action for the long press removes it. For the press it is stored as the
    // press, and the existing long press stays.
    EXPECT_EQ(withAction(binding, true, MappedAction::none()).longPress, std::nullopt);
    EXPECT_EQ(withAction(binding, false, MappedAction::none()).press, MappedAction::none());
    EXPECT_EQ(withAction(binding, false, MappedAction::none()).longPress, systemAction("spotlight"));
    EXPECT_EQ(withAction(back(), true, media("next")).longPress, media("next"));
    // editedAction of a missing long press is the empty action.
    EXPECT_EQ(editedAction(back(), true), MappedAction::none());
    // The title is the binding's title followed by a suffix that marks long press or press.
    EXPECT_EQ(editorTitle(binding, true), "返回键 (Back) · 长按");
    EXPECT_EQ(editorTitle(binding, false), "返回键 (Back) · 单击");
    // Each target is a new presentation.
    EXPECT_NE(BindingEditTarget(binding, false).id, BindingEditTarget(binding, false).id);
}
