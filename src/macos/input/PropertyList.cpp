/*
 * Loads property lists from memory or files into an owning PropertyList, and offers lookups that
 * tolerate null or mistyped nodes. fromFile reads the whole file in 8 KiB chunks, gives up once
 * the data grows past maxBytes, and then hands the bytes to fromData. A parse failure leaves the
 * root null, which callers see as an empty list.
 */
#include "macos/input/PropertyList.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace tovaro {

PropertyList PropertyList::fromData(std::string_view data)
{
    // libplist takes the length as uint32_t, so larger data is refused rather than passed with a
    // truncated length.
    if (data.empty() || data.size() > std::numeric_limits<uint32_t>::max()) return {};
    plist_t root = nullptr;
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
    return PropertyList(root);
}

PropertyList PropertyList::fromFile(const std::filesystem::path& path, size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string data;
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each chunk, so at most one chunk beyond maxBytes is held before giving up.
        if (data.size() > maxBytes) return {};
    }
    if (in.bad()) return {};
    return fromData(data);
}

namespace plistnode {

plist_t entry(plist_t dictionary, const char* key, plist_type type)
{
    if (!dictionary || plist_get_node_type(dictionary) != PLIST_DICT) return nullptr;
    plist_t node = plist_dict_get_item(dictionary, key);
    if (!node || plist_get_node_type(node) != type) return nullptr;
    return node;
}

std::string_view text(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    if (!value) return {};
    return {value, static_cast<size_t>(length)};
}

} // namespace plistnode

} // namespace tovaro
