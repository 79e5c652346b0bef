/*
 * Checks the built driver bundle on disk: its directory layout, that its executable is the library
 * this build produced, that Info.plist registers a factory for the audio server plug-in type, and
 * that following that registration loads a working driver. Info.plist is parsed with libplist, and
 * the root node is freed through a unique_ptr whose deleter calls plist_free.
 */
#include "support/LoadedPlugIn.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using tovaro::test::LoadedPlugIn;

namespace {

// Both paths come from build definitions: VENDREL_BUNDLE_PATH here and VENDREL_PLUGIN_PATH further
// down.
const std::filesystem::path kBundle = VENDREL_BUNDLE_PATH;
// The CFPlugInTypes key looked up below; it has the same bytes that HostDeclarationsTest pins for
// kAudioServerPlugInTypeUUID.
constexpr const char* kPlugInType = "443ABAB8-E7B3-491A-B985-BEB9187030DB";

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// If parsing fails, root stays null and the returned Plist is empty, which the tests check before
// use.
Plist parse(const std::string& xml)
{
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    return Plist(root);
}

std::string stringOf(plist_t node)
{
    // A missing or non-string node gives a marker that no expected value equals, so a missing key
    // fails the comparison instead of crashing.
    if (!node || plist_get_node_type(node) != PLIST_STRING) return "<not a string>";
    char* value = nullptr;
    plist_get_string_val(node, &value);
    std::string result = value ? value : "";
    // plist_get_string_val returns a copy that the caller must free.
    free(value);
    return result;
}

} // namespace

TEST(DriverBundle, HasThePlatformLayout)
{
    EXPECT_TRUE(std::filesystem::is_regular_file(kBundle / "Contents/Info.plist"));
    const auto executable = kBundle / "Contents/MacOS/VendrelVirtualMic";
    ASSERT_TRUE(std::filesystem::is_regular_file(executable));
    // The bundle carries the library this build produced.
    EXPECT_EQ(readFile(executable), readFile(VENDREL_PLUGIN_PATH));
}

TEST(DriverBundle, RegistersTheFactoryForThePlugInType)
{
    Plist info = parse(readFile(kBundle / "Contents/Info.plist"));
    ASSERT_TRUE(info);
    ASSERT_EQ(plist_get_node_type(info.get()), PLIST_DICT);
    EXPECT_EQ(stringOf(plist_dict_get_item(info.get(), "CFBundleExecutable")), "VendrelVirtualMic");
    EXPECT_EQ(stringOf(plist_dict_get_item(info.get(), "CFBundlePackageType")), "BNDL");
    EXPECT_FALSE(stringOf(plist_dict_get_item(info.get(), "CFBundleIdentifier")).empty());

    plist_t types = plist_dict_get_item(info.get(), "CFPlugInTypes");
    ASSERT_NE(types, nullptr);
    plist_t factoriesForType = plist_dict_get_item(types, kPlugInType);
    ASSERT_NE(factoriesForType, nullptr);
    ASSERT_EQ(plist_get_node_type(factoriesForType), PLIST_ARRAY);
    ASSERT_EQ(plist_array_get_size(factoriesForType), 1u);
    const std::string factoryUUID = stringOf(plist_array_get_item(factoriesForType, 0));
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(factoryUUID.size(), 36u);

    plist_t factories = plist_dict_get_item(info.get(), "CFPlugInFactories");
    ASSERT_NE(factories, nullptr);
    EXPECT_EQ(stringOf(plist_dict_get_item(factories, factoryUUID.c_str())), "VendrelVirtualMicCreate");
}

TEST(DriverBundle, LoadsAsTheAudioServerLoadsIt)
{
    // Follow the registration from the plug-in type to a function in the bundle's executable.
    Plist info = parse(readFile(kBundle / "Contents/Info.plist"));
    ASSERT_TRUE(info);
    plist_t types = plist_dict_get_item(info.get(), "CFPlugInTypes");
    ASSERT_NE(types, nullptr);
    plist_t ids = plist_dict_get_item(types, kPlugInType);
    ASSERT_NE(ids, nullptr);
    const std::string factoryUUID = stringOf(plist_array_get_item(ids, 0));
    const std::string factory
        = stringOf(plist_dict_get_item(plist_dict_get_item(info.get(), "CFPlugInFactories"), factoryUUID.c_str()));
    const std::string executable = stringOf(plist_dict_get_item(info.get(), "CFBundleExecutable"));

    // The factory name from CFPlugInFactories is looked up in the executable named by
    // CFBundleExecutable, the same chain the audio server follows.
    LoadedPlugIn plugIn((kBundle / "Contents/MacOS" / executable).string(), factory);
    ASSERT_TRUE(plugIn.ok()) << plugIn.error();
    const auto address = AudioObjectPropertyAddress{
        kAudioObjectPropertyName, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
    // Object 2 is the device, and its name property must exist once the driver has been created.
    EXPECT_TRUE(plugIn.api().HasProperty(plugIn.driver(), 2, 0, &address));
}
