/*
 * Stress-tests the store that saves and loads a configuration file from several threads, each with
 * its own ConfigStore on the same path. The first test mixes saves and loads and checks that every
 * load returns one saved configuration whole, that no broken-file callback runs, and that no other
 * file is left in the directory. The second starts with the file's directory missing and checks
 * that concurrent first loads all get the defaults and leave the default encoding on disk.
 */
#include "model/ConfigStore.h"

#include "core/Files.h"
#include "model/RemoteButtonCatalog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

// One distinct configuration per writer, so a load can tell whose save it sees.
std::vector<AppConfig> distinctConfigs(int count)
{
    std::vector<AppConfig> configs;
    const auto& profiles = RemoteButtonCatalog::batchProfiles();
    for (int i = 0; i < count; ++i) {
        AppConfig config = AppConfig::defaultConfig();
        // Profiles repeat once count exceeds their number, but longPressMs 300 + i and the device
        // name still make each configuration unique.
        config.bindings = profiles[static_cast<size_t>(i) % profiles.size()].makeBindings();
        config.longPressMs = 300 + i;
        config.fallbackInputDeviceName = "device " + std::to_string(i);
        configs.push_back(std::move(config));
    }
    return configs;
}

} // namespace

TEST(ConfigStoreConcurrency, LoadsAlwaysSeeAWholeSavedConfiguration)
{
    test::TempDir dir;
    fs::path file = dir / "mappings.json";
    constexpr int threads = 6;
    constexpr int rounds = 40;
    const std::vector<AppConfig> configs = distinctConfigs(threads);
    // Seeds the file so that an early load finds a saved configuration rather than the defaults,
    // which are not in configs.
    ConfigStore(file).save(configs[0]);

    std::atomic<int> unexpected{0};
    std::atomic<int> brokenReports{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            ConfigStore store(file); // a store of its own: the lock is shared by all of them
            store.onBrokenFileKept = [&](const fs::path&) { ++brokenReports; };
            for (int round = 0; round < rounds; ++round) {
                // (round + t) % 2 alternates every round, and neighbouring threads start on
                // opposite operations, so saves and loads overlap.
                if ((round + t) % 2 == 0) {
                    store.save(configs[static_cast<size_t>(t)]);
                } else {
                    AppConfig loaded = store.load();
                    bool known = false;
                    // Any other result, including the defaults, counts as unexpected.
                    for (const AppConfig& config : configs) known = known || loaded == config;
                    if (!known) ++unexpected;
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(brokenReports.load(), 0);
    // Only the file itself remains: no temporary files, no copies of broken files.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    // Leftover temporary files or kept copies of broken files would show up as extra names here.
    EXPECT_EQ(names, std::vector<std::string>{"mappings.json"});
    auto final = AppConfig::decode(files::read(file).value_or(""));
    ASSERT_TRUE(final);
    EXPECT_NE(std::find(configs.begin(), configs.end(), *final), configs.end());
}

TEST(ConfigStoreConcurrency, ConcurrentFirstLoadsAgreeOnTheDefaults)
{
    test::TempDir dir;
    fs::path file = dir / "fresh" / "mappings.json";
    constexpr int threads = 8;
    std::vector<AppConfig> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] { results[static_cast<size_t>(t)] = ConfigStore(file).load(); });
    for (std::thread& worker : workers) worker.join();
    for (const AppConfig& result : results) EXPECT_EQ(result, AppConfig::defaultConfig());
    // The file holds the default encoding byte for byte.
    EXPECT_EQ(files::read(file), AppConfig::defaultConfig().encode());
}
