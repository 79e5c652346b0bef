#pragma once

#include "platform/UserDefaults.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>

namespace tovaro {

// User defaults kept in a small JSON object file beside the configuration. The file is read once
// at construction (missing, unreadable or not a JSON object: start empty) and rewritten
// atomically after every change, so a crash never leaves half a file. Keys this program does not
// know are kept as they are. Thread-safe.
class JsonFileUserDefaults final : public UserDefaults {
public:
    explicit JsonFileUserDefaults(std::filesystem::path file);

    // The file's usual place inside the application's configuration folder.
    static std::filesystem::path defaultFile(const std::filesystem::path& configFolder);

    const std::filesystem::path& file() const { return file_; }

    std::optional<bool> boolValue(std::string_view key) const override;
    std::optional<std::string> stringValue(std::string_view key) const override;
    void setBool(std::string_view key, bool value) override;
    void setString(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    // False when the last write could not be stored (the value is still kept for this run).
    bool lastWriteSucceeded() const;

private:
    void store(std::string_view key, nlohmann::json value);
    void writeLocked();

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    bool lastWriteSucceeded_ = true;
};

} // namespace tovaro
