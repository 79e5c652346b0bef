#pragma once

#include "core/ManualMainQueue.h"
#include "platform/qt/QtKeyEventMonitor.h"
#include "platform/sim/SimFilePanels.h"
#include "ui/kit/VeltaDropdownCoordinator.h"
#include "ui/kit/VeltaDropdownPanelView.h"
#include "ui/kit/VeltaMotion.h"
#include "ui/qt/SettingsWindowView.h"

#include "ViewModelFixture.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tovaro::test {

// A settings window over a recording view model, with the application's real key monitor, a
// virtual-time queue and simulated file panels; shown offscreen at its first size.
class SettingsWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { VeltaMotion::setReduceMotion(true); }
    void TearDown() override
    {
        VeltaDropdownCoordinator::shared().dismiss();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsWindowView& show()
    {
        SettingsWindowServices services;
        services.keyEvents = &keys;
        services.queue = &queue;
        services.filePanels = &panels;
        services.flavour = flavour;
        view = std::make_unique<SettingsWindowView>(f.viewModel, services);
        view->resize(SettingsWindowView::defaultWidth, SettingsWindowView::defaultHeight);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->setFocus();
        settle();
        return *view;
    }

    // Lets replaced widgets go and layouts settle, as the next turn of the event loop does.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    template <typename T = QAbstractButton> T* find(const char* name, QWidget* in = nullptr)
    {
        settle();
        QWidget* root = in ? in : view.get();
        T* widget = root->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Clicks the row of the open dropdown whose entry has this id.
    void chooseInOpenMenu(const QString& id)
    {
        auto* panel = VeltaDropdownCoordinator::shared().activePanel();
        ASSERT_NE(panel, nullptr);
        const auto& entries = panel->state().entries();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            if (entries[static_cast<std::size_t>(i)].id == id) {
                QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(i).center().toPoint());
                settle();
                return;
            }
        }
        FAIL() << "no entry " << id.toStdString();
    }

    ViewModelFixture f;
    ManualMainQueue queue;
    QtKeyEventMonitor keys;
    SimFilePanels panels;
    DesktopFlavour flavour = DesktopFlavour::macOS;
    std::unique_ptr<SettingsWindowView> view;
};

} // namespace tovaro::test
