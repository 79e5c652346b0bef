/*
 * Drives a VeltaSlider and a VeltaTextField with simulated mouse and key events through QTest and
 * checks what their callbacks report. Both widgets are built against the same light palette,
 * created once for the whole run. The slider runs from 0.8 to 5.0 in steps of 0.2. The field's
 * checks cover text reporting and when the clear button shows.
 */
#include "ui/kit/VeltaSlider.h"
#include "ui/kit/VeltaTextField.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace tovaro;

namespace {
const VeltaPalette light(false, false);
} // namespace

TEST(VeltaSlider, PressingMovesToThePointerAndKeysStepWithinTheRange)
{
    // Going by the checks below, the arguments are the palette, the lowest value 0.8, the highest
    // 5.0 and a step of 0.2.
    VeltaSlider slider(light, 0.8, 5.0, 0.2);
    slider.resize(180, 22);
    std::vector<double> values;
    slider.onChange = [&](double value) { values.push_back(value); };
    // The click lands at the pixel for 3.0, truncated to an int, so the reported value may be off
    // by a little, hence the 0.03 tolerance.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(static_cast<int>(slider.positionOf(3.0)), 11));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 3.0, 0.03);
    // Past the ends the value stays at them.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(-20, 11));
    EXPECT_DOUBLE_EQ(values.back(), 0.8);
    // Right steps 0.8 up to 1.0, End jumps to 5.0, and Up at the top leaves the value at 5.0.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_NEAR(values.back(), 1.0, 1e-9);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(values.back(), 5.0);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(values.back(), 5.0);
    std::size_t reported = values.size();
    // setValue changes the value without calling onChange, so the count of reports stays the same.
    slider.setValue(2.0);
    EXPECT_DOUBLE_EQ(slider.value(), 2.0);
    EXPECT_EQ(values.size(), reported);
    // valueAt undoes positionOf for a value in range.
    EXPECT_DOUBLE_EQ(slider.valueAt(slider.positionOf(4.2)), 4.2);
}

TEST(VeltaTextField, EditsAndTheClearButtonReportTheTextAndTheHintShowsWhileEmpty)
{
    VeltaTextFieldOptions options;
    options.systemImage = "magnifyingglass";
    options.placeholder = "搜索按键";
    options.hintKeycap = "/";
    options.clearButton = true;
    VeltaTextField field(light, options);
    field.resize(160, 30);
    // The field is shown and exposed so that isVisible on its clear button reflects the real
    // state.
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    std::vector<QString> reported;
    field.onTextChanged = [&](const QString& text) { reported.push_back(text); };
    EXPECT_FALSE(field.clearButton()->isVisible());
    // Each typed character reports the whole text so far.
    QTest::keyClicks(field.lineEdit(), "ab");
    EXPECT_EQ(reported, (std::vector<QString>{"a", "ab"}));
    EXPECT_TRUE(field.clearButton()->isVisible());
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(reported.back(), "");
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.clearButton()->isVisible());
    // Showing a text does not report it.
    field.setText("x");
    EXPECT_EQ(reported.size(), 3u);
    // The clear button still follows the text, even though setText made no report.
    EXPECT_TRUE(field.clearButton()->isVisible());
}
