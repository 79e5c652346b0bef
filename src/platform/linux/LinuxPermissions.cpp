/*
 * Offers the udev rule through the privileged shell when posting is not allowed or the remote's
 * nodes are denied. It keeps at most one offer running and reports the shell's outcome through
 * onRuleInstallFinished.
 */
#include "platform/linux/LinuxPermissions.h"

#include "platform/EventPoster.h"
#include "platform/PrivilegedShell.h"
#include "platform/linux/UdevRule.h"

namespace tovaro {

LinuxPermissions::LinuxPermissions(Settings settings, const EventPoster& poster, PrivilegedShell& shell)
    : settings_(std::move(settings))
    , poster_(poster)
    , shell_(shell)
{
    // Empty fields fall back to UdevRule's defaults, so callers need set only the remote's IDs.
    if (settings_.rulesFile.empty()) settings_.rulesFile = UdevRule::defaultRulesFile;
    if (settings_.udevadm.empty()) settings_.udevadm = UdevRule::defaultUdevadm;
}

void LinuxPermissions::offerRule()
{
    if (installing_) return;
    // Any remote state other than denied, together with allowed posting, means no offer.
    if (poster_.access().allowed() && remoteAccess() != RemoteAccess::denied) return;
    // Set before the shell runs, so a second request returns early until the callback clears it.
    installing_ = true;
    const std::string command = UdevRule::installCommand(
        UdevRule::text(settings_.remote.vendorID, settings_.remote.productID), settings_.rulesFile, settings_.udevadm);
    shell_.run(command, life_.guard([this](bool success, const std::string& message) {
        installing_ = false;
        if (onRuleInstallFinished) onRuleInstallFinished(success, message);
    }));
}

} // namespace tovaro
