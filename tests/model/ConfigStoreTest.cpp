/*
 * Exercises ConfigStore's load and save against real files in temporary folders, and
 * SalvagedConfig, which keeps whatever parts of a text still decode. A load that finds no file
 * writes the defaults. A file that is no JSON object is copied aside as name.broken-STAMP and
 * replaced. A file with wrong parts is read part by part and reported through onLoadProblems; it
 * is copied aside and rewritten only on the first save. Callbacks and the fileTimestamp hook are
 * set before load, so each test can see copies and fix their names. Location tests check where the
 * file lives and how prepare carries a legacy file over.
 */
#include "model/ConfigStore.h"

#include "core/Files.h"
#include "model/ConfigSalvage.h"
#include "model/RemoteButtonCatalog.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

// The exact bytes the store writes for the defaults, computed once. Tests compare whole files
// against it, so any change to encode's formatting shows up here.
const std::string defaultFileText = AppConfig::defaultConfig().encode();

std::string read(const fs::path& path)
{
    // A placeholder takes the place of a failed read, so an assertion reports a mismatch instead
    // of throwing. The placeholder differs from every content these tests write.
    return files::read(path).value_or("<unreadable>");
}

// Every entry of the folder, by name.
std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> names;
    // Collecting into a set makes comparisons independent of the order in which the directory
    // iterator yields entries.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The copies of broken files kept beside `file`.
std::vector<fs::path> brokenCopies(const fs::path& file)
{
    std::vector<fs::path> copies;
    std::string prefix = file.filename().string() + ".broken-";
    // rfind at position 0 can only match at the start, so this is a prefix test. It finds
    // mappings.json.broken-20250607T080910Z and its numbered siblings, but not mappings.json
    // itself.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) copies.push_back(entry.path());
    return copies;
}

// One binding and no other key. It decodes without problems, so loads leave it untouched, and it
// also serves as the legacy file's content in the location tests.
const char* customBindings = R"({"bindings":[{"code":"0x0042","label":"Up","symbol":"chevron.up.circle",)"
                             R"("press":{"kind":"keyCombo","keyCode":126}}]})";

} // namespace

TEST(ConfigStore, FirstStartWritesTheDefaults)
{
    test::TempDir dir;
    fs::path file = dir / "a" / "b" / "mappings.json"; // folders do not exist yet
    // Load creates the missing folders a and b before it writes the defaults, as the byte
    // comparison below shows.
    ConfigStore store(file);
    EXPECT_EQ(store.fileURL(), file);
    EXPECT_EQ(store.load(), AppConfig::defaultConfig());
    EXPECT_EQ(read(file), defaultFileText);
    auto onDisk = AppConfig::decode(read(file));
    ASSERT_TRUE(onDisk);
    // The default configuration holds 15 bindings; LoadedBindingsAreNeitherMergedNorReordered
    // relies on that count when it indexes bindings[14].
    EXPECT_EQ(onDisk->bindings.size(), 15u);
    EXPECT_TRUE(brokenCopies(file).empty());
}

TEST(ConfigStore, AFileWithOnlyBindingsLoadsWithDefaultsAndIsLeftAsItIs)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, customBindings));
    // Keys missing from the file take AppConfig's member defaults, which is why the expectation
    // starts from a plain AppConfig rather than defaultConfig().
    AppConfig config = ConfigStore(file).load();
    AppConfig expected;
    expected.bindings
        = {{"0x0042", "Up", "chevron.up.circle", MappedAction{.kind = ActionKind::keyCombo, .keyCode = 126}}};
    EXPECT_EQ(config, expected);
    // A file that decodes without problems is not rewritten by load, so its bytes stay exactly as
    // written.
    EXPECT_EQ(read(file), customBindings);
}

TEST(ConfigStore, FileOfThePlatformEncoderLoadsUnchanged)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // The fixture is copied into the temporary folder, so the load works on a copy, and the copy
    // must stay unchanged byte for byte.
    std::string original = read(test::sourceDir() / "tests/model/fixtures/mappings-platform.json");
    ASSERT_TRUE(files::writeAtomically(file, original));
    AppConfig config = ConfigStore(file).load();
    EXPECT_EQ(config.bindings.size(), 4u);
    EXPECT_EQ(config.longPressMs, 700);
    EXPECT_EQ(read(file), original);
}

// Files the application wrote before keys had names of their own: the defaults, and one with every
// kind of action, every modifier and media key, every desktop action, and a key code no key has.
TEST(ConfigStore, FilesWrittenBeforeLoadAndSaveAgainByteForByte)
{
    // Each fixture runs in its own folder. The round trip checks two things: load leaves the bytes
    // alone, and save reproduces them exactly. Encode's key order and formatting must therefore
    // match these older files.
    for (const char* name : {"default-mappings.json", "every-action-mappings.json"}) {
        test::TempDir dir;
        fs::path file = dir / "mappings.json";
        const std::string original = read(test::sourceDir() / "tests/model/fixtures" / name);
        ASSERT_FALSE(original.empty()) << name;
        ASSERT_TRUE(files::writeAtomically(file, original));
        ConfigStore store(file);
        const AppConfig config = store.load();
        EXPECT_EQ(read(file), original) << name;
        store.save(config);
        EXPECT_EQ(read(file), original) << name;
        EXPECT_EQ(store.load(), config) << name;
    }
}

TEST(ConfigStore, AFileThatIsNoJSONObjectIsKeptAsACopyAndReplacedByTheDefaults)
{
    // Each content fails before any part can be read: a cut-off object, a top-level array, and a
    // byte that is not valid UTF-8. The store copies the bytes aside, writes the defaults in place
    // and reports once with replaced set.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"truncated", R"({"bindings":[{"code":"voice",)"},
        {"not an object", "[1,2,3]"},
        {"not UTF-8", "{\"bindings\":[{\"code\":\"\xff\"}]}"},
    };
    for (const auto& [name, content] : cases) {
        test::TempDir dir;
        fs::path file = dir / "mappings.json";
        ASSERT_TRUE(files::writeAtomically(file, content));
        ConfigStore store(file);
        std::vector<fs::path> reported;
        std::vector<ConfigStore::LoadReport> reports;
        // The callbacks must be in place before load, since load fires them during the call.
        store.onBrokenFileKept = [&](const fs::path& copy) { reported.push_back(copy); };
        store.onLoadProblems = [&](const ConfigStore::LoadReport& report) { reports.push_back(report); };

        EXPECT_EQ(store.load(), AppConfig::defaultConfig()) << name;
        EXPECT_EQ(read(file), defaultFileText) << name;
        auto copies = brokenCopies(file);
        ASSERT_EQ(copies.size(), 1u) << name;
        EXPECT_EQ(read(copies[0]), content) << name;
        // The kept-copy callback receives exactly the path the copy was written to.
        EXPECT_EQ(reported, copies) << name;
        // "mappings.json.broken-YYYYMMDDTHHMMSSZ"
        EXPECT_EQ(copies[0].filename().string().size(), std::string("mappings.json.broken-").size() + 16) << name;
        EXPECT_EQ(copies[0].filename().string().back(), 'Z') << name;
        ASSERT_EQ(reports.size(), 1u) << name;
        EXPECT_EQ(reports[0].file, file);
        EXPECT_TRUE(reports[0].replaced) << name;
        // A file that cannot be decoded at all carries a single problem, whatever the cause.
        ASSERT_EQ(reports[0].problems.size(), 1u) << name;
    }
}

// One wrong part costs that part only: the file stays as it is until the first save, which keeps
// its bytes aside before writing what was read.
TEST(ConfigStore, AWrongPartCostsOnlyThatPartAndIsReportedByItsPath)
{
    // Two well-formed bindings from which the cases are built, so each case differs from a valid
    // file only in the part it breaks.
    const std::string up = R"({"code":"0x0042","label":"Up","symbol":"chevron.up.circle",)"
                           R"("press":{"kind":"keyCombo","keyCode":126}})";
    const std::string down = R"({"code":"0x0043","label":"Down","symbol":"chevron.down.circle",)"
                             R"("press":{"kind":"keyCombo","keyCode":125}})";
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> codes; // of the bindings kept
        std::vector<std::string> problems; // each starts with its path
    };
    // An empty codes list means the default bindings are expected to take over, as in the last
    // three cases, where no binding survives. Problems are matched by prefix because only the path
    // part is fixed.
    const std::vector<Case> cases{
        {"valid", R"({"micGain":1.5,"bindings":[)" + up + "," + down + "]}", {"0x0042", "0x0043"}, {}},
        {"wrong type in a scalar", R"({"micGain":"loud","bindings":[)" + up + "," + down + "]}", {"0x0042", "0x0043"},
            {"micGain: expected a number"}},
        {"wrong type in one binding",
            R"({"bindings":[)" + up
                + R"(,{"code":"0x0043","label":"Down","symbol":"s","press":{"kind":"keyCombo","keyCode":"x"}}]})",
            {"0x0042"}, {"bindings[1].press.keyCode: "}},
        {"unknown action kind",
            R"({"bindings":[{"code":"voice","label":"v","symbol":"s","press":{"kind":"warp"}},)" + down + "]}",
            {"0x0043"}, {"bindings[0].press.kind: \"warp\" names no action kind"}},
        {"a long press that does not decode",
            R"({"bindings":[{"code":"0x0042","label":"Up","symbol":"s","press":{"kind":"none"},"longPress":{"kind":"warp"}}]})",
            {"0x0042"}, {"bindings[0].longPress.kind: "}},
        {"unknown top-level key", R"({"theme":"dark","bindings":[)" + up + "]}", {"0x0042"}, {"theme: unknown key"}},
        {"bindings of the wrong type", R"({"enabled":false,"bindings":{}})", {}, {"bindings: expected an array"}},
        {"no bindings", R"({"enabled":false})", {}, {"bindings: missing"}},
        {"empty bindings", R"({"enabled":false,"bindings":[]})", {}, {"bindings: no binding can be used"}},
    };
    // Codes of the default bindings, in order, for the cases whose file yields no usable binding.
    const auto defaultCodes = [] {
        std::vector<std::string> codes;
        for (const ButtonBinding& b : AppConfig::defaultConfig().bindings) codes.push_back(b.code);
        return codes;
    }();
    for (const Case& c : cases) {
        test::TempDir dir;
        fs::path file = dir / "mappings.json";
        ASSERT_TRUE(files::writeAtomically(file, c.content));
        ConfigStore store(file);
        // A fixed stamp makes the kept copy's name predictable:
        // mappings.json.broken-20260105T090000Z.
        store.fileTimestamp = [] { return std::string("20260105T090000Z"); };
        std::vector<ConfigStore::LoadReport> reports;
        std::vector<fs::path> kept;
        store.onLoadProblems = [&](const ConfigStore::LoadReport& report) { reports.push_back(report); };
        store.onBrokenFileKept = [&](const fs::path& copy) { kept.push_back(copy); };

        const AppConfig config = store.load();
        std::vector<std::string> codes;
        for (const ButtonBinding& b : config.bindings) codes.push_back(b.code);
        EXPECT_EQ(codes, c.codes.empty() ? defaultCodes : c.codes) << c.name;
        // Nothing is written at load: the file keeps its bytes, and no copy is made yet.
        EXPECT_EQ(read(file), c.content) << c.name;
        EXPECT_TRUE(brokenCopies(file).empty()) << c.name;
        // A file without problems raises no report. Even a save keeps no copy of it, since
        // rewriting loses nothing.
        if (c.problems.empty()) {
            EXPECT_TRUE(reports.empty()) << c.name;
            store.save(config);
            EXPECT_TRUE(brokenCopies(file).empty()) << c.name;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << c.name;
        // replaced is false because the store kept the readable parts instead of falling back to
        // the defaults as a whole.
        EXPECT_FALSE(reports[0].replaced) << c.name;
        ASSERT_EQ(reports[0].problems.size(), c.problems.size()) << c.name;
        for (size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_TRUE(reports[0].problems[i].starts_with(c.problems[i])) << c.name << ": " << reports[0].problems[i];
        // The settings that were right are kept.
        if (std::string(c.name) == "wrong type in a scalar") {
            // The mistyped value is dropped, and micGain reads 1.8 rather than anything taken from
            // the file.
            EXPECT_FLOAT_EQ(config.micGain, 1.8f);
        }
        // In the cases without usable bindings, enabled:false survives even though the bindings
        // are replaced by the defaults.
        if (c.content.find(R"("enabled":false)") != std::string::npos) {
            EXPECT_FALSE(config.enabled) << c.name;
        }

        // The first save keeps the original bytes aside, then writes what was read; later saves
        // keep nothing more.
        store.save(config);
        const fs::path copy = dir / "mappings.json.broken-20260105T090000Z";
        // Exactly one copy is reported, holding the untouched original. The file now holds the
        // encoded configuration, so the dropped parts are gone from it.
        EXPECT_EQ(kept, std::vector<fs::path>{copy}) << c.name;
        EXPECT_EQ(read(copy), c.content) << c.name;
        EXPECT_EQ(read(file), config.encode()) << c.name;
        // The store remembers that the original was kept, so this second save adds no copy, and
        // the final load reads back what was saved.
        store.save(config);
        EXPECT_EQ(brokenCopies(file).size(), 1u) << c.name;
        EXPECT_EQ(store.load(), config) << c.name;
    }
}

TEST(ConfigStore, WhenTheOriginalCannotBeKeptTheFileIsNotOverwritten)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // micGain has the wrong type, so load keeps the rest and defers the copy to the first save.
    const std::string content = R"({"micGain":"loud","bindings":[{"code":"voice","label":"v","symbol":"s",)"
                                R"("press":{"kind":"none"}}]})";
    ASSERT_TRUE(files::writeAtomically(file, content));
    ConfigStore store(file);
    store.fileTimestamp = [] { return std::string("20260105T090000Z"); };
    AppConfig config = store.load();
    // A folder in the way of the copy's name, and of every numbered one after it.
    fs::create_directory(dir / "mappings.json.broken-20260105T090000Z");
    // Folders take the stamped name and the numbered names -1 through -1000. Save cannot keep the
    // original, and the assertion below shows that it then leaves the file's bytes in place.
    for (int i = 1; i <= 1000; ++i)
        fs::create_directory(dir / ("mappings.json.broken-20260105T090000Z-" + std::to_string(i)));
    store.save(config);
    EXPECT_EQ(read(file), content);
}

TEST(ConfigStore, AnEmptyFileIsReplacedWithoutACopy)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // Zero bytes hold nothing worth keeping. Load writes the defaults directly, makes no copy and
    // never calls onBrokenFileKept.
    ASSERT_TRUE(files::writeAtomically(file, ""));
    ConfigStore store(file);
    bool reported = false;
    store.onBrokenFileKept = [&](const fs::path&) { reported = true; };
    EXPECT_EQ(store.load(), AppConfig::defaultConfig());
    EXPECT_EQ(read(file), defaultFileText);
    EXPECT_TRUE(brokenCopies(file).empty());
    EXPECT_FALSE(reported);
}

TEST(ConfigStore, SuccessiveBrokenFilesEachKeepTheirCopy)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // One store serves three loads. Each load replaces the broken file with the defaults, and the
    // next iteration breaks it again.
    ConfigStore store(file);
    for (const char* content : {"broken one", "broken two", "broken three"}) {
        ASSERT_TRUE(files::writeAtomically(file, content));
        store.load();
    }
    std::set<std::string> kept;
    // Loads within the same second share a stamp, so the copies may differ only in their numbered
    // suffix. Comparing contents as a set ignores which name each copy got.
    for (const fs::path& copy : brokenCopies(file)) kept.insert(read(copy));
    EXPECT_EQ(kept, (std::set<std::string>{"broken one", "broken two", "broken three"}));
}

TEST(ConfigStore, KeepBrokenCopyNeverReplacesAnExistingFile)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    const char* stamp = "20240102T030405Z";
    // keepBrokenCopy tries the plain stamped name, then appends -1, -2 and so on, skipping any
    // name already taken by a file or a folder. It returns the path it wrote.
    EXPECT_EQ(ConfigStore::keepBrokenCopy(file, "first", stamp), dir / "mappings.json.broken-20240102T030405Z");
    EXPECT_EQ(ConfigStore::keepBrokenCopy(file, "second", stamp), dir / "mappings.json.broken-20240102T030405Z-1");
    fs::create_directory(dir / "mappings.json.broken-20240102T030405Z-2"); // a name taken by a folder
    EXPECT_EQ(ConfigStore::keepBrokenCopy(file, "third", stamp), dir / "mappings.json.broken-20240102T030405Z-3");
    EXPECT_EQ(read(dir / "mappings.json.broken-20240102T030405Z"), "first");
    EXPECT_EQ(read(dir / "mappings.json.broken-20240102T030405Z-1"), "second");
    EXPECT_EQ(read(dir / "mappings.json.broken-20240102T030405Z-3"), "third");
    // It creates no missing folder. With the parent absent, nothing can be written and it returns
    // nullopt.
    EXPECT_EQ(ConfigStore::keepBrokenCopy(dir / "missing-folder" / "m.json", "x", stamp), std::nullopt);
}

TEST(ConfigStore, TheCopyIsNamedWithTheTimestamp)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, "{oops"));
    ConfigStore store(file);
    // Both loads get the same stamp, so the second copy finds the first name taken and falls back
    // to -1.
    store.fileTimestamp = [] { return std::string("20250607T080910Z"); };
    store.load();
    EXPECT_EQ(read(dir / "mappings.json.broken-20250607T080910Z"), "{oops");
    ASSERT_TRUE(files::writeAtomically(file, "{oops again"));
    store.load();
    EXPECT_EQ(read(dir / "mappings.json.broken-20250607T080910Z-1"), "{oops again");
}

TEST(ConfigStore, WithoutACopyTheBrokenFileIsNotOverwritten)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    ASSERT_TRUE(files::writeAtomically(file, "{\"bindings\":[]}"));
    ConfigStore store(file);
    store.fileTimestamp = [] { return std::string("missing-folder/x"); }; // the copy cannot be created
    bool reported = false;
    store.onBrokenFileKept = [&](const fs::path&) { reported = true; };
    // Load still returns the defaults. Without a kept copy the callback stays silent, and the
    // folder holds only the original file, unchanged.
    EXPECT_EQ(store.load(), AppConfig::defaultConfig());
    EXPECT_EQ(read(file), "{\"bindings\":[]}");
    EXPECT_FALSE(reported);
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"mappings.json"}));
}

TEST(ConfigStore, AnUnreadableFileYieldsTheDefaultsWithoutWriting)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    fs::create_directory(file); // reading a folder fails, but not with "no such file"
    // Load falls back to the defaults but writes nothing: the path stays a folder, and no copy or
    // other entry appears beside it.
    EXPECT_EQ(ConfigStore(file).load(), AppConfig::defaultConfig());
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"mappings.json"}));
}

TEST(ConfigStore, SaveWritesEveryKeyAndLoadReturnsTheSameConfiguration)
{
    test::TempDir dir;
    fs::path file = dir / "new" / "mappings.json";
    ConfigStore store(file);
    AppConfig config = AppConfig::defaultConfig();
    // A catalog profile replaces the default bindings, so the round trip covers bindings other
    // than the defaults.
    config.bindings = RemoteButtonCatalog::batchProfile("voxley-ptt")->makeBindings();
    config.micGain = 0.7f;
    config.enabled = false;
    // Non-ASCII text containing a slash checks that strings survive encoding and decoding
    // unchanged.
    config.fallbackInputDeviceName = "外置麦克风 / USB";
    store.save(config);
    EXPECT_EQ(store.load(), config);
    EXPECT_EQ(read(file), config.encode());
    // Every key is written, 11 at the top level, even though most still hold defaultConfig values.
    EXPECT_EQ(nlohmann::json::parse(read(file)).size(), 11u);
    EXPECT_EQ(entries(file.parent_path()), (std::set<std::string>{"mappings.json"})); // no temporary left
}

TEST(ConfigStore, OptionalKeysStayOutAndMissingRepeatableIsWrittenFalse)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    // The press has no repeatable key, and the binding has no longPress.
    ASSERT_TRUE(files::writeAtomically(file,
        R"({"bindings":[{"code":"0x0041","label":"OK","symbol":"s","press":{"kind":"keyCombo","keyCode":36}}]})"));
    ConfigStore store(file);
    AppConfig config = store.load();
    ASSERT_EQ(config.bindings.size(), 1u);
    EXPECT_FALSE(config.bindings[0].press.repeatable);
    EXPECT_FALSE(config.bindings[0].longPress);
    // Saving writes repeatable:false explicitly, while the absent long press stays out of the file
    // instead of appearing as a key.
    store.save(config);
    auto binding = nlohmann::json::parse(read(file))["bindings"][0];
    EXPECT_FALSE(binding.contains("longPress"));
    EXPECT_EQ(binding["press"], nlohmann::json::parse(R"({"kind":"keyCombo","keyCode":36,"repeatable":false})"));
}

TEST(ConfigStore, LoadedBindingsAreNeitherMergedNorReordered)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    AppConfig config = AppConfig::defaultConfig();
    // Swapping the first and last of the 15 defaults and erasing indices 3 to 9 leaves 8 bindings.
    // Appending the custom one gives 9, in an order no default has.
    std::swap(config.bindings[0], config.bindings[14]);
    config.bindings.erase(config.bindings.begin() + 3, config.bindings.begin() + 10);
    config.bindings.push_back({"0x00CD", "自定义按键 (0x00CD)", "questionmark.circle", MappedAction::none()});
    config.version = 3;
    ConfigStore store(file);
    store.save(config);
    // Load returns the bindings exactly as saved: no default binding is merged back in and none is
    // moved.
    EXPECT_EQ(store.load(), config);
}

TEST(ConfigStoreLocation, MacOSFolders)
{
    // Both paths lie under Library/Application Support, with the legacy file in a TovaroBar folder
    // beside the new Tovaro one.
    auto location = ConfigStore::macOSLocation("/Users/ana");
    EXPECT_EQ(location.file, fs::path("/Users/ana/Library/Application Support/Tovaro/mappings.json"));
    EXPECT_EQ(location.legacyFile, fs::path("/Users/ana/Library/Application Support/TovaroBar/mappings.json"));
}

TEST(ConfigStoreLocation, XDGConfigHomeOrDotConfig)
{
    struct Case {
        std::optional<std::string_view> xdg;
        const char* base;
    };
    // XDG_CONFIG_HOME is used only when it is an absolute path; unset, empty or relative values
    // fall back to home/.config. A trailing slash is harmless because the comparison below
    // normalises the path.
    const std::vector<Case> cases{
        {"/cfg", "/cfg"}, {"/cfg/", "/cfg"}, {std::nullopt, "/home/ana/.config"}, {"", "/home/ana/.config"},
        {"relative/cfg", "/home/ana/.config"}, // relative paths are invalid there
    };
    for (const Case& c : cases) {
        auto location = ConfigStore::xdgLocation("/home/ana", c.xdg);
        EXPECT_EQ(location.file.lexically_normal(), fs::path(c.base) / "Tovaro" / "mappings.json");
        EXPECT_EQ(location.legacyFile.lexically_normal(), fs::path(c.base) / "TovaroBar" / "mappings.json");
    }
}

#ifndef __APPLE__
// Built only off Apple platforms. There standardLocation follows HOME and XDG_CONFIG_HOME as they
// are at each call, so changing the environment between calls changes the result.
TEST(ConfigStoreLocation, StandardLocationFollowsTheEnvironment)
{
    test::TempDir home;
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());
    // std::nullopt unsets the variable, which differs from setting it empty; both cases are
    // checked.
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(ConfigStore::standardLocation().file, home / ".config" / "Tovaro" / "mappings.json");
    environment.set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(ConfigStore::standardLocation().file, home / ".config" / "Tovaro" / "mappings.json");
    environment.set("XDG_CONFIG_HOME", (home / "xdg").string());
    EXPECT_EQ(ConfigStore::standardLocation().file, home / "xdg" / "Tovaro" / "mappings.json");

    ConfigStore store; // prepares the folder
    EXPECT_EQ(store.fileURL(), home / "xdg" / "Tovaro" / "mappings.json");
    EXPECT_TRUE(fs::is_directory(home / "xdg" / "Tovaro"));
    // The prepared folder holds no file yet, so the first load writes the defaults there.
    EXPECT_EQ(store.load(), AppConfig::defaultConfig());
    EXPECT_EQ(read(store.fileURL()), defaultFileText);
}
#endif

TEST(ConfigStoreLocation, TheOldFileIsCopiedOnceWhenTheNewOneIsMissing)
{
    test::TempDir home;
    auto location = ConfigStore::xdgLocation(home.path(), std::nullopt);
    ASSERT_TRUE(files::createDirectories(location.legacyFile.parent_path()));
    ASSERT_TRUE(files::writeAtomically(location.legacyFile, customBindings));

    // When the new file is missing, prepare copies the legacy file to the new path and leaves the
    // legacy file in place.
    ConfigStore::prepare(location);
    EXPECT_EQ(read(location.file), customBindings);
    EXPECT_EQ(read(location.legacyFile), customBindings); // the old file stays
    AppConfig config = ConfigStore(location.file).load();
    ASSERT_EQ(config.bindings.size(), 1u);
    EXPECT_EQ(config.bindings[0].label, "Up");

    // Once the new file exists, the old one is never copied again.
    ConfigStore(location.file).save(AppConfig::defaultConfig());
    ConfigStore::prepare(location);
    // prepare sees that the new file exists and leaves it alone, so it still holds the defaults
    // written by save rather than the legacy bindings.
    EXPECT_EQ(read(location.file), defaultFileText);
}

TEST(ConfigStoreLocation, WithoutAnyFileTheFolderIsCreatedAndNothingCopied)
{
    test::TempDir home;
    auto location = ConfigStore::macOSLocation(home.path());
    // With neither file present, prepare only creates the new folder; it writes no file and
    // creates nothing at the legacy path.
    ConfigStore::prepare(location);
    EXPECT_TRUE(fs::is_directory(location.file.parent_path()));
    EXPECT_FALSE(fs::exists(location.file));
    EXPECT_FALSE(fs::exists(location.legacyFile));
}

#ifndef __APPLE__
TEST(ConfigStoreLocation, FirstStartWithOnlyTheOldFileLoadsItsBindings)
{
    test::TempDir home;
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());
    environment.set("XDG_CONFIG_HOME", std::nullopt);
    fs::path old = home / ".config" / "TovaroBar" / "mappings.json";
    ASSERT_TRUE(files::createDirectories(old.parent_path()));
    ASSERT_TRUE(files::writeAtomically(old, customBindings));

    // The default constructor prepares the standard location. The first load therefore already
    // reads the copied legacy bindings, and the new file holds the legacy bytes.
    AppConfig config = ConfigStore().load();
    ASSERT_EQ(config.bindings.size(), 1u);
    EXPECT_EQ(config.bindings[0].code, "0x0042");
    EXPECT_EQ(read(home / ".config" / "Tovaro" / "mappings.json"), customBindings);
}
#endif

TEST(ConfigStore, ReportsEverySaveButNotTheDefaultsWrittenByLoad)
{
    test::TempDir dir;
    ConfigStore store(dir / "mappings.json");
    std::vector<AppConfig> saved;
    // onSaved receives the configuration passed to save.
    store.onSaved = [&](const AppConfig& config) { saved.push_back(config); };
    store.load(); // creates the file with the defaults: not a save
    EXPECT_TRUE(saved.empty());
    AppConfig config = AppConfig::defaultConfig();
    config.longPressMs = 900;
    store.save(config);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], config);
    EXPECT_EQ(store.load(), config);
}

TEST(SalvagedConfig, SaysWhenTheDefaultBindingsStandInForTheFiles)
{
    // The flag is true whenever no binding in the text can be used: bindings missing, empty, of
    // the wrong type, or holding only incomplete entries. One usable binding among broken ones is
    // enough to keep the file's bindings.
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"enabled":false})", true},
        {R"({"bindings":[]})", true},
        {R"({"bindings":3})", true},
        {R"({"bindings":[{"code":"x"}]})", true},
        {R"({"bindings":[{"code":"x"},{"code":"v","label":"v","symbol":"s","press":{"kind":"none"}}]})", false},
    };
    for (const auto& [text, defaults] : cases) {
        const SalvagedConfig salvaged = SalvagedConfig::from(text);
        ASSERT_TRUE(salvaged.config) << text;
        EXPECT_EQ(salvaged.defaultBindings, defaults) << text;
        // When the defaults take over, the binding count equals the default count. Otherwise only
        // the one usable binding is kept, 1 against 15.
        EXPECT_EQ(salvaged.config->bindings.size() == AppConfig::defaultConfig().bindings.size(), defaults) << text;
    }
}

TEST(SalvagedConfig, ANumberTooLargeForAnyTypeIsNoJSONItCanRead)
{
    // 3.4e+8238 exceeds the range of every number type the parser can hold, so the whole text is
    // rejected: no config is salvaged, and the single problem reports invalid JSON.
    const SalvagedConfig salvaged = SalvagedConfig::from(R"({"micGain":3.4e+8238,"bindings":[]})");
    EXPECT_FALSE(salvaged.config);
    ASSERT_EQ(salvaged.problems.size(), 1u);
    EXPECT_TRUE(salvaged.problems[0].starts_with("not valid JSON: ")) << salvaged.problems[0];
}
