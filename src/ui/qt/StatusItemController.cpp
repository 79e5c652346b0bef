/*
 * Keeps a Qt system tray icon and its context menu in step with a menu-bar state, and creates them
 * only once a tray is available. setup() tries once; if no tray exists yet, it schedules tryCreate
 * on the MainQueue every retryInterval. tryCreate cancels that timer when it succeeds and reports
 * availability through onAvailabilityChanged. The picture is kept in icon_ apart from the tray, so
 * a setState made before the tray exists still decides the icon the tray starts with. Menu actions
 * and left-click activations go to the owner's std::function callbacks, and each callback is
 * checked for emptiness before it is called.
 */
#include "ui/qt/StatusItemController.h"

#include "core/MainQueue.h"
#include "ui/qt/HostingTexts.h"
#include "ui/qt/OffscreenRenderer.h"

#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tovaro {

namespace {

QString qtText(std::string_view text)
{
    // Builds the QString from pointer and length, so a string_view that is not null-terminated
    // still converts correctly.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

StatusItemController::StatusItemController(MainQueue& queue, std::function<bool()> trayAvailable)
    : queue_(queue)
    , trayAvailable_(std::move(trayAvailable))
{
    // Gives icon_ the disconnected, light-panel picture up front, so a tray created before any
    // setState call still has an image.
    icon_ = iconFor(state_, darkPanel_);
}

StatusItemController::~StatusItemController()
{
    // Cancelling first stops a pending retry from calling tryCreate once this object is gone; the
    // tray is hidden before the unique_ptr members release it.
    retry_.cancel();
    if (tray_) tray_->hide();
}

bool StatusItemController::trayAvailable() const
{
    // An injected predicate takes precedence; an empty std::function falls through to Qt's own
    // answer.
    return trayAvailable_ ? trayAvailable_() : QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItemController::setup()
{
    // Repeated calls do nothing while the icon exists or a retry is scheduled, so a second timer
    // is never started.
    if (tray_ || retry_.isPending()) return;
    tryCreate();
    if (!tray_) {
        // The task runs on this thread's queue while the item lives (the destructor cancels it).
        retry_ = queue_.every(retryInterval, retryInterval, [this] { tryCreate(); });
        // Only the failing path reports here; success is reported from inside tryCreate.
        if (onAvailabilityChanged) onAvailabilityChanged(false);
    }
}

void StatusItemController::tryCreate()
{
    if (tray_ || !trayAvailable()) return;
    // When a retry tick succeeds, this stops the periodic timer; on the first attempt from setup
    // nothing is pending yet.
    retry_.cancel();
    menu_ = std::make_unique<QMenu>();
    connect(menu_->addAction(qtText(hostingTexts::showPopover)), &QAction::triggered, this, [this] {
        if (onShowPopover) onShowPopover();
    });
    connect(menu_->addAction(qtText(hostingTexts::openSettings)), &QAction::triggered, this, [this] {
        if (onOpenSettings) onOpenSettings();
    });
    menu_->addSeparator();
    connect(menu_->addAction(qtText(hostingTexts::quit)), &QAction::triggered, this, [this] {
        if (onQuit) onQuit();
    });

    // Created after the menu so setContextMenu can attach it; the menu stays owned by menu_.
    tray_ = std::make_unique<QSystemTrayIcon>(icon_);
    tray_->setToolTip(qtText(hostingTexts::toolTip));
    tray_->setContextMenu(menu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click (or the host's activation); the menu has a reason of its own.
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
        if (onActivated) onActivated();
    });
    tray_->show();
    if (onAvailabilityChanged) onAvailabilityChanged(true);
}

void StatusItemController::setState(RemoteMenuBarState state, bool darkPanel)
{
    // stateSet_ makes the first call apply even when it repeats the constructor's defaults; later
    // identical calls skip re-rendering.
    if (stateSet_ && state == state_ && darkPanel == darkPanel_) return;
    stateSet_ = true;
    state_ = state;
    darkPanel_ = darkPanel;
    icon_ = iconFor(state, darkPanel);
    // Without a tray the new picture is only stored, and tryCreate uses it when it builds the
    // icon.
    if (tray_) tray_->setIcon(icon_);
}

bool StatusItemController::isVisible() const
{
    // Asks the platform again, so a created icon counts as hidden once the tray host reports it is
    // unavailable.
    return tray_ && tray_->isVisible() && trayAvailable();
}

QRect StatusItemController::iconGeometry() const
{
    return tray_ ? tray_->geometry() : QRect();
}

QIcon StatusItemController::iconFor(RemoteMenuBarState state, bool darkPanel)
{
    QIcon icon;
    // Puts a 1× and a 2× rendering into one QIcon so Qt can choose the pixmap that matches the
    // display's scale.
    for (double scale : {1.0, 2.0}) icon.addPixmap(QPixmap::fromImage(renderMenuBarIcon(state, darkPanel, scale)));
    return icon;
}

} // namespace tovaro
