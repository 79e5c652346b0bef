/*
 * Checks LinuxPermissions against a temporary sysfs tree and /dev folder. Remote access is judged
 * by finding the hidraw and input devices whose uevent IDs match the remote, then whether each
 * matching node can be read. Requests for posting or remote access lead to at most one pending
 * udev rule install command through a simulated privileged shell. That shell's answer arrives
 * through a ManualMainQueue, so tests call runPending to deliver it. A LinuxPermissions destroyed
 * before its answer arrives must not call back.
 */
#include "platform/linux/LinuxPermissions.h"

#include "core/Files.h"
#include "core/ManualMainQueue.h"
#include "platform/linux/UdevRule.h"
#include "platform/sim/SimEventPoster.h"
#include "platform/sim/SimPrivilegedShell.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tovaro;
using test::TempDir;
using testing::ElementsAre;
using Access = Permissions::RemoteAccess;

namespace {

// The IDs the settings look for; they reappear in the uevent texts below in each file's own
// spelling.
constexpr std::uint16_t vendor = 0x18D1;
constexpr std::uint16_t product = 0x9450;

// A sysfs tree and a /dev folder with the nodes a paired remote (and other devices) have.
class FakeDevices {
public:
    // dev/input exists from the start, so a tree with no devices still has the folders the search
    // reads.
    FakeDevices() { std::filesystem::create_directories(root_ / "dev/input"); }

    // HID_ID holds the bus, vendor and product as zero-padded hex. With nodeExists false only the
    // sysfs entry is written, so the /dev node is missing and cannot be opened.
    void addHidraw(const std::string& name, const std::string& hidID, bool nodeExists = true)
    {
        write("sys/class/hidraw/" + name + "/device/uevent",
            "DRIVER=hid-generic\nHID_ID=" + hidID + "\nHID_NAME=Remote\nHID_UNIQ=aa:bb:cc:dd:ee:ff\n");
        if (nodeExists) write("dev/" + name, "");
    }
    // PRODUCT holds bus/vendor/product/version in lower-case hex without padding, e.g.
    // "5/18d1/9450/1" for the remote.
    void addEvent(const std::string& name, const std::string& productValue, bool nodeExists = true)
    {
        write("sys/class/input/" + name + "/device/uevent", "PRODUCT=" + productValue + "\nNAME=\"Remote\"\n");
        if (nodeExists) write("dev/input/" + name, "");
    }

    // Points the remote search at the temporary tree, so no real device of the machine is read.
    LinuxPermissions::Settings settings() const
    {
        LinuxPermissions::Settings s;
        s.remote.vendorID = vendor;
        s.remote.productID = product;
        s.remote.sysfs = root_ / "sys";
        s.remote.dev = root_ / "dev";
        return s;
    }
    std::filesystem::path dev(const std::string& relative) const { return root_ / "dev" / relative; }

private:
    // Parent folders are made first because the uevent paths are several levels deep.
    void write(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((root_ / relative).parent_path());
        files::writeAtomically(root_ / relative, text);
    }
    TempDir root_;
};

// Members are built in declaration order, so the queue, poster and shell exist before permissions,
// which holds references to the poster and shell, is constructed.
struct Rig {
    explicit Rig(LinuxPermissions::Settings settings)
        : permissions(std::move(settings), poster, shell)
    {
    }
    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    SimPrivilegedShell shell{queue};
    LinuxPermissions permissions;
};

} // namespace

TEST(LinuxPermissions, InputMonitoringIsWhetherEveryNodeOfTheRemoteCanBeRead)
{
    FakeDevices devices;
    // With no device at all the answer is unknown, not denied.
    Rig none(devices.settings());
    EXPECT_EQ(none.permissions.remoteAccess(), Access::unknown);

    // Other devices do not count: a USB keyboard, another Bluetooth device.
    devices.addHidraw("hidraw0", "0003:0000046D:0000C31C");
    devices.addEvent("event3", "3/46d/c31c/111");
    devices.addHidraw("hidraw1", "0005:0000004C:0000024F");
    Rig others(devices.settings());
    EXPECT_EQ(others.permissions.remoteAccess(), Access::unknown);

    devices.addHidraw("hidraw2", "0005:000018D1:00009450");
    devices.addEvent("event7", "5/18d1/9450/1");
    devices.addEvent("event8", "5/18d1/9450/1");
    Rig remote(devices.settings());
    // The search finds the hidraw node first, then the event nodes, all under the tree's dev
    // folder.
    EXPECT_THAT(remote.permissions.remoteNodes().find(),
        ElementsAre(devices.dev("hidraw2"), devices.dev("input/event7"), devices.dev("input/event8")));
    EXPECT_EQ(remote.permissions.remoteAccess(), Access::granted);

    // A node that cannot be opened for reading (here: missing) denies the access.
    devices.addEvent("event9", "5/18d1/9450/1", /*nodeExists=*/false);
    // A new Rig sees the grown tree. One missing node out of four matching is enough for denied.
    Rig unreadable(devices.settings());
    EXPECT_EQ(unreadable.permissions.remoteAccess(), Access::denied);
}

TEST(LinuxPermissions, BluetoothIsNotThisSidesToTell)
{
    FakeDevices devices;
    Rig rig(devices.settings());
    // The answer is unknown even though the tree exists and has no devices.
    EXPECT_EQ(rig.permissions.bluetoothState(), Permissions::BluetoothState::unknown);
}

TEST(LinuxPermissions, ARequestOffersTheUdevRuleOnceAtATime)
{
    FakeDevices devices;
    auto settings = devices.settings();
    // These paths only end up in the recorded command text; the simulated shell never runs it.
    settings.rulesFile = "/etc/udev/rules.d/70-tovaro.rules";
    settings.udevadm = "/usr/bin/udevadm";
    Rig rig(settings);
    std::vector<std::pair<bool, std::string>> finished;
    rig.permissions.onRuleInstallFinished
        = [&](bool ok, const std::string& message) { finished.emplace_back(ok, message); };

    // A poster that is not effective is what makes the posting request need the rule.
    rig.poster.setEffective(false);
    // Posting and the remote both want the rule: one offer.
    rig.permissions.requestEventPosting();
    // The second request comes while the first is still pending, so it adds no command.
    rig.permissions.requestRemoteAccess();
    ASSERT_THAT(rig.shell.commands(),
        ElementsAre(UdevRule::installCommand(UdevRule::text(vendor, product), settings.rulesFile, settings.udevadm)));
    // The answer is queued; only runPending delivers it to onRuleInstallFinished with its flag and
    // message.
    rig.shell.answer({false, "Error executing command as another user: Request dismissed (-128)"});
    rig.queue.runPending();
    EXPECT_THAT(finished,
        ElementsAre(std::pair{false,
            std::string("Error executing command as another user: "
                        "Request dismissed (-128)")}));

    // Once it has finished, asking again offers it again.
    rig.permissions.requestEventPosting();
    // With the first install finished, a new request records a second command.
    EXPECT_EQ(rig.shell.commands().size(), 2u);
    rig.shell.answer({true, ""});
    rig.queue.runPending();
    EXPECT_EQ(finished.back(), (std::pair{true, std::string()}));
}

TEST(LinuxPermissions, NothingIsOfferedForPermissionsAlreadyThere)
{
    FakeDevices devices;
    devices.addHidraw("hidraw2", "0005:000018D1:00009450");
    // The poster is left as SimEventPoster starts, and the only remote node is readable, so
    // neither request should need the rule.
    Rig rig(devices.settings());
    rig.permissions.requestEventPosting();
    rig.permissions.requestRemoteAccess();
    EXPECT_TRUE(rig.shell.commands().empty());

    // An unreadable node of the remote is reason enough.
    devices.addEvent("event9", "5/18d1/9450/1", /*nodeExists=*/false);
    // The same Rig re-reads the tree at request time, so the node added after construction makes
    // it offer the rule.
    rig.permissions.requestRemoteAccess();
    EXPECT_EQ(rig.shell.commands().size(), 1u);
}

TEST(LinuxPermissions, AnAnswerAfterThePermissionsAreGoneIsDropped)
{
    FakeDevices devices;
    ManualMainQueue queue;
    SimEventPoster poster{queue.clock()};
    // Not effective, so the posting request issues a command.
    poster.setEffective(false);
    SimPrivilegedShell shell{queue};
    bool called = false;
    {
        LinuxPermissions permissions(devices.settings(), poster, shell);
        permissions.onRuleInstallFinished = [&](bool, const std::string&) { called = true; };
        permissions.requestEventPosting();
    }
    // The answer arrives after LinuxPermissions is destroyed; delivering it must not reach the
    // callback.
    shell.answer({true, ""});
    queue.runPending();
    EXPECT_FALSE(called);
}
