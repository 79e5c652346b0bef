#pragma once

#include "platform/UserDefaults.h"

#include <cstddef>
#include <map>
#include <string>
#include <variant>

namespace tovaro::sim {

// User defaults held in memory for one run. Counts writes so callers can check that nothing was
// persisted. One thread at a time.
class SimUserDefaults final : public UserDefaults {
public:
    std::optional<bool> boolValue(std::string_view key) const override;
    std::optional<std::string> stringValue(std::string_view key) const override;
    void setBool(std::string_view key, bool value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    bool contains(std::string_view key) const;
    // Every set and remove, also those that store an equal value.
    std::size_t writeCount() const { return writeCount_; }

private:
    std::map<std::string, std::variant<bool, std::string>, std::less<>> values_;
    std::size_t writeCount_ = 0;
};

} // namespace tovaro::sim
