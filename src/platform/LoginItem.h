#pragma once

#include <string>
#include <utility>

namespace tovaro {

// The application's own entry among the programs started at login.
class LoginItem {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    // Outcome of a change; `errorDescription` is the platform's localized text of a failure.
    struct Result {
        bool succeeded = true;
        std::string errorDescription;

        static Result success() { return {}; }
        static Result failure(std::string description) { return {false, std::move(description)}; }
        bool operator==(const Result&) const = default;
    };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Named so because `register` is a reserved word.
    virtual Result registerApp() = 0;
    virtual Result unregisterApp() = 0;
};

} // namespace tovaro
