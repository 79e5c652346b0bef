/*
 * Records what the delegate asks of the windows and forwards it to whichever user-interface
 * handlers are set. It keeps visibility flags and counters that follow the requests even when no
 * handler is set.
 */
#include "app/WindowHost.h"

namespace tovaro {

void WindowHost::setupStatusItem()
{
    // Only the first call runs the handler; later ones return at once.
    if (statusItemCreated_) return;
    statusItemCreated_ = true;
    if (onSetupStatusItem) onSetupStatusItem();
}

void WindowHost::openSettingsWindow(const WindowRequest& request)
{
    // State changes before onRequest runs, so a handler reading the flags sees the new state.
    popoverShown_ = false;
    settingsWindowVisible_ = true;
    requests_.push_back(request);
    if (onRequest) onRequest(request);
}

void WindowHost::showPopover(const WindowRequest& request)
{
    if (popoverShown_) return;
    popoverShown_ = true;
    requests_.push_back(request);
    if (onRequest) onRequest(request);
}

void WindowHost::closePopover()
{
    if (!popoverShown_) return;
    popoverShown_ = false;
    if (onClosePopover) onClosePopover();
}

void WindowHost::applyAppearance(VeltaAppearanceMode mode)
{
    appliedAppearance_ = mode;
    if (onApplyAppearance) onApplyAppearance(mode);
    // An appearance change also counts as a status-icon update.
    updateStatusIcon();
}

void WindowHost::updateStatusIcon()
{
    // Counted even when no handler is set, so headless runs can see how many updates were asked
    // for.
    ++statusIconUpdates_;
    if (onUpdateStatusIcon) onUpdateStatusIcon();
}

void WindowHost::schedulePopoverLayoutSync()
{
    if (!popoverShown_) return;
    ++popoverLayoutSyncs_;
    if (onPopoverLayoutSync) onPopoverLayoutSync();
}

} // namespace tovaro
