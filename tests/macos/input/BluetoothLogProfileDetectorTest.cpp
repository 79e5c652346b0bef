/*
 * Tests BluetoothLogProfileDetector, which reads a subsystem logging preference file and a managed
 * one to decide whether debug-level private data is enabled for Bluetooth, and checks the
 * configuration profile kept in the resources. A parameterized test runs each fixture pair in both
 * XML and binary property-list form. Another test confirms that each binary fixture parses to the
 * same XML text as its twin. Malformed, empty or missing files, non-dictionary roots and null
 * parsed lists all count as absent, and either file alone can be enough.
 */
#include "macos/input/BluetoothLogProfileDetector.h"
#include "macos/input/PropertyList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

using tovaro::BluetoothLogProfileDetector;
using tovaro::PropertyList;
namespace plistnode = tovaro::plistnode;

namespace {

// Resolves fixture names under the source tree's fixture folder; fixture("") is that folder
// itself.
std::filesystem::path fixture(const std::string& name)
{
    return tovaro::test::sourceDir() / "tests/macos/input/fixtures" / name;
}

// Reads the whole file in binary mode, so the bytes of a binary property list arrive unchanged.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fixture path that does not exist, used wherever a Case leaves a file out.
std::filesystem::path missing()
{
    return fixture("no-such-file.plist");
}

// Fixture base names for the two files, resolved per form, and whether the detector must report
// the profile as installed.
struct Case {
    const char* subsystem; // fixture base name, or nullptr for a missing file
    const char* managed;
    bool installed;
};

// Parameterized over a Case and a form name, 'xml' or 'binary', which picks the fixture file
// suffix.
class ProfileFixtures : public ::testing::TestWithParam<std::tuple<Case, const char*>> { };

} // namespace

TEST_P(ProfileFixtures, DetectsDebugPrivateDataFromPreferenceFiles)
{
    // Plain names rather than a structured binding: the lambda below captures them.
    const Case c = std::get<0>(GetParam());
    const char* const form = std::get<1>(GetParam());
    // Builds '<name>.<form>.plist', so 'subsystem-info-level' in the binary run reads
    // 'subsystem-info-level.binary.plist'; a null name maps to the missing path.
    auto path = [&](const char* name) { return name ? fixture(std::string(name) + "." + form + ".plist") : missing(); };
    // Named fixtures must exist, so a misspelt name fails here instead of being read as an absent
    // file, which would quietly satisfy every false expectation.
    for (auto name : {c.subsystem, c.managed}) {
        if (name) {
            ASSERT_TRUE(std::filesystem::exists(path(name))) << path(name);
        }
    }
    EXPECT_EQ(BluetoothLogProfileDetector::isInstalled(path(c.subsystem), path(c.managed)), c.installed)
        << (c.subsystem ? c.subsystem : "-") << " / " << (c.managed ? c.managed : "-") << " (" << form << ")";
}

// Fourteen cases times two forms give twenty-eight runs, so each rule is checked against both
// encodings.
INSTANTIATE_TEST_SUITE_P(BothForms, ProfileFixtures,
    ::testing::Combine(
        ::testing::Values(
            // Level compared without regard to case.
            Case{"subsystem-debug-lowercase", nullptr, true}, Case{"subsystem-info-level", nullptr, false},
            Case{"subsystem-private-false", nullptr, false},
            // Private data given as text is not a number.
            Case{"subsystem-private-as-text", nullptr, false},
            // A non-zero number counts as true, like a Boolean.
            Case{"subsystem-private-as-integer", nullptr, true}, Case{"subsystem-level-not-dictionary", nullptr, false},
            Case{nullptr, "managed-bluetooth-debug", true}, Case{nullptr, "managed-other-subsystem", false},
            // Either file is enough.
            Case{"subsystem-info-level", "managed-bluetooth-debug", true},
            Case{"subsystem-debug-lowercase", "managed-other-subsystem", true},
            // A subsystem file in the managed place (no "Subsystems") and the reverse do not count.
            Case{"managed-bluetooth-debug", nullptr, false}, Case{nullptr, "subsystem-debug-lowercase", false},
            // A root that is not a dictionary is no preference file.
            Case{"root-is-array", "root-is-array", false}, Case{nullptr, nullptr, false}),
        ::testing::Values("xml", "binary")));

TEST(BluetoothLogProfileDetector, BinaryFixturesAreBinaryAndEqualTheirXmlTwins)
{
    // Each '.xml.plist' fixture must have a '.binary.plist' twin that starts with the bplist00
    // magic, and both must print to identical XML, which compares their contents apart from the
    // encoding.
    for (auto& entry : std::filesystem::directory_iterator(fixture(""))) {
        auto name = entry.path().filename().string();
        auto suffix = std::string(".xml.plist");
        // The length check keeps compare within the name and also skips a file named only by the
        // suffix.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        auto base = name.substr(0, name.size() - suffix.size());
        auto binaryData = readFile(fixture(base + ".binary.plist"));
        ASSERT_EQ(binaryData.rfind("bplist00", 0), 0u) << base;
        auto xml = PropertyList::fromFile(entry.path());
        auto binary = PropertyList::fromData(binaryData);
        ASSERT_TRUE(xml && binary) << base;
        char* xmlText = nullptr;
        char* fromBinary = nullptr;
        uint32_t xmlLength = 0, binaryLength = 0;
        // Both trees go through the same XML conversion, and the buffers it allocates are released
        // with plist_to_xml_free after the comparison.
        plist_to_xml(xml.get(), &xmlText, &xmlLength);
        plist_to_xml(binary.get(), &fromBinary, &binaryLength);
        EXPECT_EQ(std::string(xmlText, xmlLength), std::string(fromBinary, binaryLength)) << base;
        plist_to_xml_free(xmlText);
        plist_to_xml_free(fromBinary);
    }
}

// A zero-length file, a malformed file and a directory in place of a file all leave the profile
// not installed, while a bad file does not stop the other file from counting.
TEST(BluetoothLogProfileDetector, MalformedOrEmptyFilesCountAsAbsent)
{
    tovaro::test::TempDir dir;
    std::ofstream(dir / "empty.plist").close();
    EXPECT_FALSE(BluetoothLogProfileDetector::isInstalled(fixture("malformed.plist"), fixture("malformed.plist")));
    EXPECT_FALSE(BluetoothLogProfileDetector::isInstalled(dir / "empty.plist", dir / "empty.plist"));
    // A folder where the file should be.
    EXPECT_FALSE(BluetoothLogProfileDetector::isInstalled(dir.path(), dir.path()));
    // A valid file next to a malformed one still counts.
    EXPECT_TRUE(BluetoothLogProfileDetector::isInstalled(
        fixture("malformed.plist"), fixture("managed-bluetooth-debug.xml.plist")));
}

// hasDebugPrivateData takes trees that are already parsed; a null tree counts as absent, so one
// valid tree on either side is enough.
TEST(BluetoothLogProfileDetector, HasDebugPrivateDataTakesParsedListsAndNulls)
{
    auto subsystem = PropertyList::fromFile(fixture("subsystem-debug-lowercase.binary.plist"));
    auto managed = PropertyList::fromFile(fixture("managed-bluetooth-debug.xml.plist"));
    EXPECT_TRUE(BluetoothLogProfileDetector::hasDebugPrivateData(subsystem.get(), nullptr));
    EXPECT_TRUE(BluetoothLogProfileDetector::hasDebugPrivateData(nullptr, managed.get()));
    EXPECT_FALSE(BluetoothLogProfileDetector::hasDebugPrivateData(nullptr, nullptr));
    // A root that is not a dictionary is treated as absent rather than trusted.
    PropertyList array(plist_new_array());
    EXPECT_FALSE(BluetoothLogProfileDetector::hasDebugPrivateData(array.get(), array.get()));
}

TEST(BluetoothLogProfileDetector, TheSystemPathsAreTheLoggingPreferenceFiles)
{
    // The no-argument isInstalled is only checked when neither system file exists, because
    // elsewhere its result depends on the machine.
    EXPECT_STREQ(BluetoothLogProfileDetector::subsystemPlistPath,
        "/Library/Preferences/Logging/Subsystems/com.apple.bluetooth.plist");
    EXPECT_STREQ(BluetoothLogProfileDetector::managedLoggingPlistPath,
        "/Library/Managed Preferences/com.apple.system.logging.plist");
    // On a machine without those files the profile is simply not installed.
    if (!std::filesystem::exists(BluetoothLogProfileDetector::subsystemPlistPath)
        && !std::filesystem::exists(BluetoothLogProfileDetector::managedLoggingPlistPath)) {
        EXPECT_FALSE(BluetoothLogProfileDetector::isInstalled());
    }
}

// The profile must be an XML property list whose root is a Configuration of version 1 holding
// exactly one com.apple.system.logging payload. Each level needs a display name and a version-4
// upper-case UUID, and the two sets prove by their size that identifiers and UUIDs differ between
// the levels.
TEST(BluetoothLogProfileResource, IsAConfigurationProfileWhoseLoggingPayloadEnablesBluetoothDebugPrivateData)
{
    auto path = tovaro::test::sourceDir() / "resources/Tovaro-BluetoothLogging.mobileconfig";
    auto data = readFile(path);
    ASSERT_EQ(data.rfind("<?xml", 0), 0u) << "the profile is an XML property list";
    auto profile = PropertyList::fromData(data);
    ASSERT_TRUE(profile.isDictionary());

    auto text = [](plist_t dictionary, const char* key) {
        return std::string(plistnode::text(plistnode::entry(dictionary, key, PLIST_STRING)));
    };
    // Returns -1 when the key is missing or is not an unsigned integer, so a wrong type fails the
    // version check instead of reading as zero.
    auto integer = [](plist_t dictionary, const char* key) -> int64_t {
        auto node = plistnode::entry(dictionary, key, PLIST_UINT);
        uint64_t value = 0;
        if (node) plist_get_uint_val(node, &value);
        return node ? static_cast<int64_t>(value) : -1;
    };
    // Upper-case hex in 8-4-4-4-12 groups, with version digit 4 and variant digit 8, 9, A or B.
    const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> identifiers, uuids;

    plist_t root = profile.get();
    EXPECT_EQ(text(root, "PayloadType"), "Configuration");
    EXPECT_EQ(integer(root, "PayloadVersion"), 1);
    EXPECT_FALSE(text(root, "PayloadDisplayName").empty());
    EXPECT_FALSE(text(root, "PayloadIdentifier").empty());
    EXPECT_TRUE(std::regex_match(text(root, "PayloadUUID"), uuid)) << text(root, "PayloadUUID");
    identifiers.insert(text(root, "PayloadIdentifier"));
    uuids.insert(text(root, "PayloadUUID"));

    auto content = plistnode::entry(root, "PayloadContent", PLIST_ARRAY);
    ASSERT_TRUE(content);
    ASSERT_EQ(plist_array_get_size(content), 1u);
    plist_t payload = plist_array_get_item(content, 0);
    EXPECT_EQ(text(payload, "PayloadType"), "com.apple.system.logging");
    EXPECT_EQ(integer(payload, "PayloadVersion"), 1);
    EXPECT_FALSE(text(payload, "PayloadDisplayName").empty());
    EXPECT_TRUE(std::regex_match(text(payload, "PayloadUUID"), uuid)) << text(payload, "PayloadUUID");
    identifiers.insert(text(payload, "PayloadIdentifier"));
    uuids.insert(text(payload, "PayloadUUID"));
    EXPECT_EQ(identifiers.size(), 2u) << "payload identifiers must differ";
    EXPECT_EQ(uuids.size(), 2u) << "payload UUIDs must differ";

    // Installed, the payload's keys become the managed logging preferences.
    EXPECT_TRUE(BluetoothLogProfileDetector::hasDebugPrivateData(nullptr, payload));
    // The same holds when the payload travels as a binary property list.
    char* binary = nullptr;
    uint32_t length = 0;
    // Writing the payload as a binary list and parsing it back shows the detector reads the same
    // keys from the binary encoding.
    plist_to_bin(payload, &binary, &length);
    auto roundTripped = PropertyList::fromData(std::string_view(binary, length));
    plist_to_bin_free(binary);
    EXPECT_TRUE(BluetoothLogProfileDetector::hasDebugPrivateData(nullptr, roundTripped.get()));
}
