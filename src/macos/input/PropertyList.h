#pragma once

#include <plist/plist.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace tovaro {

// Owns one libplist tree (binary or XML property list).
class PropertyList {
public:
    PropertyList() = default;
    explicit PropertyList(plist_t root)
        : root_(root, &plist_free)
    {
    }

    // Nothing (an empty list) when the data is neither a binary nor an XML property list.
    static PropertyList fromData(std::string_view data);
    // Nothing when the file is missing, unreadable, larger than `maxBytes` or malformed.
    static PropertyList fromFile(const std::filesystem::path& path, size_t maxBytes = 16 * 1024 * 1024);

    plist_t get() const { return root_.get(); }
    explicit operator bool() const { return root_ != nullptr; }
    bool isDictionary() const { return root_ && plist_get_node_type(root_.get()) == PLIST_DICT; }

private:
    std::unique_ptr<void, void (*)(plist_t)> root_{nullptr, &plist_free};
};

namespace plistnode {

// Entry `key` of `dictionary` when it has the given type; null otherwise (also when
// `dictionary` is null or not a dictionary).
plist_t entry(plist_t dictionary, const char* key, plist_type type);
inline plist_t dictionary(plist_t dictionary, const char* key)
{
    return entry(dictionary, key, PLIST_DICT);
}
// Text of a string node (empty view for any other node).
std::string_view text(plist_t node);

} // namespace plistnode

} // namespace tovaro
