/*
 * Checks the settings window built around a view model fixture: its frameless shape and sizes,
 * where the traffic-light buttons sit in the title band, that closing only hides it and fires
 * onClosed, and how its content is made. Content comes either from an installed factory, which
 * receives the view model and the window as parent and hears the desktop's scheme through
 * setEnvironment, or by default from a SettingsShellView. That shell's page rail drives the view
 * model's active page, and its palette follows the appearance mode.
 */
#include "ui/qt/SettingsWindow.h"

#include "ui/kit/VeltaIconButton.h"
#include "ui/kit/VeltaTrafficLights.h"
#include "ui/qt/SettingsShellView.h"

#include "ViewModelFixture.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace tovaro;
using tovaro::test::ViewModelFixture;

TEST(SettingsWindow, IsAFramelessWindowOfTheGivenSizesWithItsButtonsInTheTitleBand)
{
    ViewModelFixture f;
    SettingsWindow window(f.viewModel);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(1100, 720));
    EXPECT_EQ(window.minimumSize(), QSize(860, 580));
    EXPECT_EQ(window.windowTitle(), "Tovaro");
    window.bringForward(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The kit's buttons, 12 points high, centred in the 52-point band from x = 18, 20 apart.
    VeltaTrafficLights* lights = window.trafficLights();
    ASSERT_NE(lights, nullptr);
    // Top-left corners are mapped into window coordinates, so the expected points are measured
    // from the window's own origin.
    const QPoint close = lights->button(VeltaTrafficLights::Role::close)->mapTo(&window, QPoint(0, 0));
    const QPoint zoom = lights->button(VeltaTrafficLights::Role::zoom)->mapTo(&window, QPoint(0, 0));
    // y = 20 is (52 − 12) / 2; the zoom button at x = 58 is two 20-point steps after the close
    // button at 18.
    EXPECT_EQ(close, QPoint(18, 20));
    EXPECT_EQ(zoom, QPoint(58, 20));
    // The clearance the content must leave free reaches the view model.
    EXPECT_DOUBLE_EQ(f.viewModel.trafficLightClearance.get(), 30);
    // The content fills the window under the band, the buttons above it.
    ASSERT_NE(window.content(), nullptr);
    EXPECT_EQ(window.content()->geometry(), window.rect());
    // After a resize the content still spans the whole window, so it tracks size changes rather
    // than keeping its first geometry.
    window.resize(900, 600);
    EXPECT_EQ(window.content()->geometry(), window.rect());
}

TEST(SettingsWindow, ClosingOnlyHidesItAndIsReported)
{
    ViewModelFixture f;
    SettingsWindow window(f.viewModel);
    int closes = 0;
    window.onClosed = [&] { ++closes; };
    window.bringForward(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Clicking the kit's close button leaves the window object alive: onClosed has run once, and a
    // later bringForward shows the same window again.
    QTest::mouseClick(window.trafficLights()->button(VeltaTrafficLights::Role::close), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, 1);
    window.bringForward(false);
    EXPECT_TRUE(window.isVisible());
}

TEST(SettingsWindow, TheInstalledFactoryMakesTheContentAndHearsTheDesktopsScheme)
{
    ViewModelFixture f;
    QWidget* made = nullptr;
    std::vector<std::pair<bool, bool>> environments;
    // The factory must be handed the fixture's own view model, and the widget it returns becomes
    // the content, parented to the window.
    SettingsWindow window(f.viewModel, [&](RemoteBarViewModel& viewModel, QWidget* parent) {
        EXPECT_EQ(&viewModel, &f.viewModel);
        made = new QWidget(parent);
        return SettingsWindow::Content{
            made, [&](bool dark, bool highContrast) { environments.emplace_back(dark, highContrast); }};
    });
    EXPECT_EQ(window.content(), made);
    EXPECT_EQ(made->parentWidget(), &window);
    // Each setEnvironment(dark, highContrast) call reaches the content's callback once, with its
    // arguments in the same order.
    window.setEnvironment(true, false);
    EXPECT_EQ(environments, (std::vector<std::pair<bool, bool>>{{true, false}}));
    // The window's buttons stay above whatever the content is.
    EXPECT_EQ(window.children().back(), window.trafficLights());
}

TEST(SettingsWindow, WithoutPagesItShowsThePageRailAndTheActivePagesTitle)
{
    ViewModelFixture f;
    SettingsWindow window(f.viewModel);
    // Without a factory the default content is a SettingsShellView.
    auto* shell = dynamic_cast<SettingsShellView*>(window.content());
    ASSERT_NE(shell, nullptr);
    window.bringForward(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(shell->pageTitle(), "键位总览");
    struct Case {
        RemoteBarPage page;
        const char* title;
    } cases[] = {
        {RemoteBarPage::mappings, "按键映射"},
        {RemoteBarPage::diagnostics, "实时诊断"},
        {RemoteBarPage::settings, "设置"},
        {RemoteBarPage::overview, "键位总览"},
    };
    for (const auto& c : cases) {
        VeltaIconButton* button = shell->railButton(c.page);
        ASSERT_NE(button, nullptr) << c.title;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(f.viewModel.activePage.get(), c.page) << c.title;
        EXPECT_EQ(shell->pageTitle(), QString::fromUtf8(c.title));
        // Exactly one rail button, the active page's, carries the soft accent colour.
        for (RemoteBarPage other : allRemoteBarPages)
            EXPECT_EQ(shell->railButton(other)->iconColor() == shell->palette().accentSoftFg, other == c.page)
                << c.title;
    }
    // The appearance of the view model chooses the palette.
    f.viewModel.appearanceMode.set(VeltaAppearanceMode::dark);
    EXPECT_TRUE(shell->palette().dark);
    // In system mode the palette follows the scheme passed to setEnvironment, which is light here.
    f.viewModel.appearanceMode.set(VeltaAppearanceMode::system);
    shell->setEnvironment(false, false);
    EXPECT_FALSE(shell->palette().dark);
}
