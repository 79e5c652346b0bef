#include "ui/qt/ConfirmingButton.h"

#include "ui/kit/VeltaGlassButton.h"
#include "ui/kit/VeltaPalette.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tovaro;

TEST(ConfirmingButton, TheFirstClickAsksAndTheSecondDoesIt)
{
    const VeltaPalette palette(false, false);
    VeltaGlassButton button(palette, "恢复默认");
    int done = 0;
    requireConfirmation(&button, "再点一次恢复默认", [&] { ++done; });
    button.click();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(button.text(), "再点一次恢复默认");
    button.click();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(button.text(), "恢复默认");
    // The next time it asks again.
    button.click();
    EXPECT_EQ(done, 1);
}

TEST(ConfirmingButton, AQuestionLeftUnansweredGoesAway)
{
    const VeltaPalette palette(false, false);
    VeltaGlassButton button(palette, "恢复默认");
    int done = 0;
    // A window of nothing: the question is gone as soon as the event loop runs.
    requireConfirmation(
        &button, "再点一次恢复默认", [&] { ++done; }, 0);
    button.click();
    EXPECT_EQ(button.text(), "再点一次恢复默认");
    QCoreApplication::processEvents();
    EXPECT_EQ(button.text(), "恢复默认");
    button.click();
    EXPECT_EQ(done, 0);
}
