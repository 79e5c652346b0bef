/*
 * Builds the desktop's services in the constructor, and on the first useEvents() call makes the
 * event poster, sends its warnings through the main queue, and creates the permissions object that
 * offers the udev rule. Teardown ends the lifetime guard first, then drops the permissions, then
 * stops the poster.
 */
#include "platform/linux/LinuxDesktop.h"

#include "core/MainQueue.h"

namespace tovaro {

LinuxDesktop::LinuxDesktop(MainQueue& queue, Settings settings)
    : queue_(queue)
    , workspace_(std::make_unique<XdgWorkspace>(XdgWorkspace::settingsFromEnvironment(), launcher_))
    , defaults_(JsonFileUserDefaults::defaultFile(settings.configFolder))
    , loginItem_(XdgAutostartLoginItem::defaultAutostartFolder(), XdgAutostartLoginItem::currentExecutable())
    , settings_(std::move(settings))
    , shell_(queue)
{
}

void LinuxDesktop::useEvents(EventsOption option)
{
    if (eventsChosen_) return;
    // Set before the poster is made, so a sim choice or a poster that fails still counts as the
    // one choice.
    eventsChosen_ = true;
    events_ = makeEventPoster(option, eventPosterSettingsFromEnvironment(&queue_));
    // For sim there is no poster, so nothing is routed and permissions() stays null.
    if (!events_.poster) return;
    // The poster may warn on any thread; the signal log is the main queue's. The guard is made
    // here, on the main queue, and only copied on the poster's thread.
    auto deliver = life_.guard([this](const std::string& message) {
        if (onEventWarning) onEventWarning(message);
    });
    events_.poster->onWarning = [this, deliver](const std::string& message) {
        // Posting hops to the main queue, so onEventWarning runs there whichever thread the poster
        // warns on.
        queue_.post([deliver, message]() mutable { deliver(message); });
    };
    LinuxPermissions::Settings permissionSettings;
    permissionSettings.remote.vendorID = settings_.remoteVendorID;
    permissionSettings.remote.productID = settings_.remoteProductID;
    permissions_ = std::make_unique<LinuxPermissions>(permissionSettings, *events_.poster, shell_);
    permissions_->onRuleInstallFinished = [this](bool installed, const std::string& message) {
        if (onRuleInstallFinished) onRuleInstallFinished(installed, message);
    };
}

LinuxDesktop::~LinuxDesktop()
{
    life_.end();
    // The permissions object holds a reference to the poster, so it goes before the poster is
    // stopped.
    permissions_.reset();
    stopEvents();
}

void LinuxDesktop::stopEvents()
{
    if (events_.poster) events_.poster->stop();
}

} // namespace tovaro
