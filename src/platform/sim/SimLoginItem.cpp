/*
 * Register and unregister each bump their counter before the failure check, so failed calls are
 * counted too; only successful ones move the status.
 */
#include "platform/sim/SimLoginItem.h"

namespace tovaro::sim {

LoginItem::Result SimLoginItem::registerApp()
{
    ++registerCount_;
    if (failure_) return Result::failure(*failure_);
    status_ = requiresApproval_ ? Status::requiresApproval : Status::enabled;
    return Result::success();
}

LoginItem::Result SimLoginItem::unregisterApp()
{
    ++unregisterCount_;
    if (failure_) return Result::failure(*failure_);
    status_ = Status::notRegistered;
    return Result::success();
}

} // namespace tovaro::sim
