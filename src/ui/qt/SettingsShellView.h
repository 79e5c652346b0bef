#pragma once

#include "ui/Published.h"
#include "ui/RemoteBarPage.h"
#include "ui/kit/VeltaPalette.h"

#include <QWidget>

#include <map>

class QLabel;

namespace tovaro {

class RemoteBarViewModel;
class VeltaIconButton;

// What the settings window shows until its pages exist: the left icon rail with a button per
// primary page and the settings button (each navigates the view model to its page, the active
// one highlighted), and the title of the active page beside the window buttons, over the
// window's ambient background. Follows the view model's page and appearance.
class SettingsShellView : public QWidget {
public:
    static constexpr int railWidth = 64;

    // The view model must outlive the view.
    explicit SettingsShellView(RemoteBarViewModel& viewModel, QWidget* parent = nullptr);
    ~SettingsShellView() override;

    void setEnvironment(bool systemDark, bool highContrast);
    const VeltaPalette& palette() const { return palette_; }
    QString pageTitle() const;
    VeltaIconButton* railButton(RemoteBarPage page) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    RemoteBarViewModel& viewModel_;
    bool systemDark_ = false;
    bool highContrast_ = false;
    VeltaPalette palette_;
    std::map<RemoteBarPage, VeltaIconButton*> rail_;
    QLabel* title_ = nullptr;
    SubscriptionSet subscriptions_;
};

} // namespace tovaro
