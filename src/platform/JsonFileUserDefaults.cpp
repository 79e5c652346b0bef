/*
 * Keeps typed settings in a JSON object that mirrors one file. The constructor loads the file and
 * the getters read the object in memory. Every effective change goes through store or remove,
 * which update the object and call writeLocked while still holding the mutex. The outcome of each
 * write is kept in lastWriteSucceeded_, which also lets store retry writing an unchanged value
 * after a failed write.
 */
#include "platform/JsonFileUserDefaults.h"

#include "core/Files.h"

namespace tovaro {

JsonFileUserDefaults::JsonFileUserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    auto text = files::read(file_);
    if (!text) return;
    // A parse error gives a discarded value rather than an exception, so a corrupt file is ignored
    // and the settings start empty. The file itself is replaced only at the next change.
    auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) values_ = std::move(parsed);
}

std::filesystem::path JsonFileUserDefaults::defaultFile(const std::filesystem::path& configFolder)
{
    return configFolder / "defaults.json";
}

std::optional<bool> JsonFileUserDefaults::boolValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

std::optional<std::string> JsonFileUserDefaults::stringValue(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void JsonFileUserDefaults::setBool(std::string_view key, bool value)
{
    store(key, value);
}

void JsonFileUserDefaults::setString(std::string_view key, std::string_view value)
{
    store(key, std::string(value));
}

void JsonFileUserDefaults::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // Removing an absent key writes nothing and leaves lastWriteSucceeded_ as it was.
    if (found == values_.end()) return;
    values_.erase(found);
    writeLocked();
}

bool JsonFileUserDefaults::lastWriteSucceeded() const
{
    std::lock_guard lock(mutex_);
    return lastWriteSucceeded_;
}

void JsonFileUserDefaults::store(std::string_view key, nlohmann::json value)
{
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    // An unchanged value is not worth a disk write, unless the last one failed.
    if (found != values_.end() && *found == value && lastWriteSucceeded_) return;
    values_[std::string(key)] = std::move(value);
    writeLocked();
}

void JsonFileUserDefaults::writeLocked()
{
    // Replacing invalid UTF-8 keeps a stray byte in a value from making the whole file unwritable.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    files::createDirectories(file_.parent_path());
    // A failed write does not roll values_ back, so reads keep returning the new value for the
    // rest of this run.
    lastWriteSucceeded_ = files::writeAtomically(file_, text);
}

} // namespace tovaro
