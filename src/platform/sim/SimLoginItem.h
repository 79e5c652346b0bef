#pragma once

#include "platform/LoginItem.h"

#include <cstddef>
#include <optional>

namespace tovaro::sim {

// A login-item service in memory. Registering enables it (or leaves it waiting for the user's
// approval when told so); a test can make every change fail with a given error text.
class SimLoginItem final : public LoginItem {
public:
    Status status() const override { return status_; }
    Result registerApp() override;
    Result unregisterApp() override;

    // Changes the status as if the user had acted in the system settings.
    void setStatus(Status status) { status_ = status; }
    // While set, register and unregister fail with this description and change nothing.
    void failWith(std::optional<std::string> errorDescription) { failure_ = std::move(errorDescription); }
    // A successful registration then ends in requiresApproval instead of enabled.
    void setRequiresApproval(bool required) { requiresApproval_ = required; }

    std::size_t registerCount() const { return registerCount_; }
    std::size_t unregisterCount() const { return unregisterCount_; }

private:
    Status status_ = Status::notRegistered;
    std::optional<std::string> failure_;
    bool requiresApproval_ = false;
    std::size_t registerCount_ = 0;
    std::size_t unregisterCount_ = 0;
};

} // namespace tovaro::sim
