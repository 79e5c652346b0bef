/*
 * Checks PulseVirtualMicDropIn, which writes and removes the configuration that has the server
 * make the virtual microphone itself when it starts. On PulseAudio that is an include in
 * default.pa; on PipeWire it is a pipewire-pulse drop-in, chosen by a callback that reads
 * DropInRig::pipeWire. DropInRig points it at a temporary folder, and run() drives one install or
 * uninstall whose completion arrives only through the manual queue. The last test starts a real
 * server from the installed file and checks that LinuxAudio uses the microphone the server already
 * made.
 */
#include "platform/linux/PulseVirtualMicDropIn.h"

#include "core/Files.h"
#include "platform/linux/LinuxAudioBackend.h"
#include "platform/linux/PulseVirtualMicrophone.h"

#include "support/PrivatePulseServer.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;
namespace fs = std::filesystem;

namespace {

// queue, dir and pipeWire are declared before dropIn, which is built from them. The lambda reads
// pipeWire through this, so a later change to it reaches the next install or uninstall.
struct DropInRig {
    explicit DropInRig(bool pipeWire = false)
        : pipeWire(pipeWire)
    {
    }

    // Installs or removes and runs the answer; the completion's (success, message).
    std::pair<bool, std::string> run(bool install)
    {
        // Stays empty if the completion never runs; value_or then returns {false, "no answer"}.
        std::optional<std::pair<bool, std::string>> answer;
        auto completion = [&](bool success, const std::string& message) { answer = {success, message}; };
        install ? dropIn.install(completion) : dropIn.uninstall(completion);
        // The completion must not run inside install or uninstall, only from the queue.
        EXPECT_FALSE(answer) << "answers come through the main queue";
        queue.runPending();
        EXPECT_TRUE(answer);
        return answer.value_or(std::pair<bool, std::string>{false, "no answer"});
    }
    std::string read(const fs::path& path) const { return files::read(path).value_or("<none>"); }

    test::WaitableManualQueue queue;
    test::TempDir dir;
    bool pipeWire;
    // dir / "config" is the config folder, and etc-default.pa is the file taken as the system's
    // default.pa.
    PulseVirtualMicDropIn dropIn{queue, {dir / "config", dir / "etc-default.pa"}, [this] { return pipeWire; }};
};

} // namespace

TEST(PulseVirtualMicDropInTest, OnPulseAudioWithoutADefaultPaOneIsMadeThatIncludesTheSystemsFirst)
{
    DropInRig rig;
    EXPECT_FALSE(rig.dropIn.isInstalled());
    EXPECT_EQ(rig.run(true), std::make_pair(true, std::string()));
    EXPECT_TRUE(rig.dropIn.isInstalled());
    EXPECT_EQ(rig.dropIn.pulseFile(), rig.dir / "config/pulse/vendrel-remote-mic.pa");
    EXPECT_EQ(rig.read(rig.dropIn.pulseFile()), PulseVirtualMicDropIn::pulseContent());
    // With no default.pa of its own to edit, install writes one that includes the system's file
    // first and the drop-in second.
    EXPECT_EQ(rig.read(rig.dropIn.pulseDefaultPa()),
        "# Made by Tovaro for Vendrel Remote Mic. The system's set-up, then the virtual microphone.\n"
        ".include "
            + (rig.dir / "etc-default.pa").string() + "\n.include " + rig.dropIn.pulseFile().string() + "\n");
    EXPECT_FALSE(fs::exists(rig.dropIn.pipeWireFile()));

    EXPECT_TRUE(rig.run(true).first) << "installing twice changes nothing";
    // A second install adds no second include: the drop-in's include is never followed by another.
    EXPECT_EQ(rig.read(rig.dropIn.pulseDefaultPa()).find(".include " + rig.dropIn.pulseFile().string() + "\n.include"),
        std::string::npos);

    EXPECT_EQ(rig.run(false), std::make_pair(true, std::string()));
    EXPECT_FALSE(rig.dropIn.isInstalled());
    EXPECT_FALSE(fs::exists(rig.dropIn.pulseFile()));
    // Uninstall removes a default.pa it wrote itself, not just the include line.
    EXPECT_FALSE(fs::exists(rig.dropIn.pulseDefaultPa())) << "the default.pa made here goes too";
}

TEST(PulseVirtualMicDropInTest, AUsersOwnDefaultPaGetsOneIncludeLineAndGetsItBackUnchanged)
{
    DropInRig rig;
    const std::string own = ".include /etc/pulse/default.pa\nload-module module-echo-cancel\nset-default-source x\n";
    ASSERT_TRUE(files::createDirectories(rig.dir / "config/pulse"));
    ASSERT_TRUE(files::writeAtomically(rig.dropIn.pulseDefaultPa(), own));

    EXPECT_TRUE(rig.run(true).first);
    // Install appends exactly includeLine() and a newline to the user's text, and uninstall gives
    // the text back byte for byte.
    EXPECT_EQ(rig.read(rig.dropIn.pulseDefaultPa()), own + rig.dropIn.includeLine() + "\n");
    EXPECT_TRUE(rig.run(false).first);
    EXPECT_EQ(rig.read(rig.dropIn.pulseDefaultPa()), own);
}

TEST(PulseVirtualMicDropInTest, OnPipeWireItIsAPulseServerDropInAndRemovingTakesAwayEitherKind)
{
    DropInRig rig(true);
    EXPECT_TRUE(rig.run(true).first);
    EXPECT_EQ(rig.dropIn.pipeWireFile(), rig.dir / "config/pipewire/pipewire-pulse.conf.d/vendrel-remote-mic.conf");
    const std::string conf = rig.read(rig.dropIn.pipeWireFile());
    EXPECT_EQ(conf, PulseVirtualMicDropIn::pipeWireContent());
    EXPECT_NE(
        conf.find("{ cmd = \"load-module\" args = \"module-null-sink sink_name=com.vendrel.audio.virtual-mic.sink "),
        std::string::npos);
    EXPECT_NE(conf.find("device.description=\\\"Vendrel Remote Mic\\\""), std::string::npos)
        << "quotes inside the arguments are escaped for PipeWire's parser";
    EXPECT_NE(conf.find("flags = [ \"nofail\" ]"), std::string::npos);
    EXPECT_FALSE(fs::exists(rig.dropIn.pulseFile()));
    EXPECT_TRUE(rig.dropIn.isInstalled());

    // After a PipeWire install and then a PulseAudio install, one uninstall removes both files.
    rig.pipeWire = false; // the user moved to PulseAudio meanwhile
    EXPECT_TRUE(rig.run(true).first);
    EXPECT_TRUE(rig.run(false).first);
    EXPECT_FALSE(fs::exists(rig.dropIn.pipeWireFile()));
    EXPECT_FALSE(fs::exists(rig.dropIn.pulseFile()));
    EXPECT_FALSE(rig.dropIn.isInstalled());
}

TEST(PulseVirtualMicDropInTest, AnUnwritableFolderFailsWithTheReason)
{
    DropInRig rig;
    // A plain file named config blocks the folders beneath it, so install fails.
    ASSERT_TRUE(files::writeAtomically(rig.dir / "config", "a file where the folder should be"));
    const auto [success, message] = rig.run(true);
    EXPECT_FALSE(success);
    EXPECT_NE(message.find("vendrel-remote-mic.pa"), std::string::npos) << message;
    EXPECT_FALSE(rig.dropIn.isInstalled());
}

// The drop-in read by a real PulseAudio: the server makes the virtual microphone at its start,
// so the application uses it as it is and leaves it in place when it quits.
TEST(PulseVirtualMicDropInTest, AServerStartedWithTheDropInMakesTheMicrophoneAndTheApplicationKeepsIt)
{
    test::PrivatePulseServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    DropInRig rig;
    // What stands for the system's default.pa: the test server's socket and devices.
    ASSERT_TRUE(files::writeAtomically(rig.dir / "etc-default.pa", files::read(server.configuration()).value()));
    ASSERT_TRUE(rig.run(true).first);
    // The server starts from the drop-in's default.pa and makes the virtual source while it
    // starts.
    ASSERT_TRUE(server.startWith(rig.dropIn.pulseDefaultPa())) << server.error();
    const auto sources = [&] { return server.pactl({"list", "short", "sources"}).value_or("?"); };
    ASSERT_NE(sources().find(PulseVirtualMicrophone::sourceName), std::string::npos) << sources();
    // The module list from before the application connects, compared after it has connected.
    const std::string modules = server.pactl({"list", "short", "modules"}).value_or("?");

    {
        PulseAudioSettings settings;
        settings.server = server.address();
        settings.startTimeoutSeconds = 5;
        // settings.dropIn names the same paths, so LinuxAudio sees the drop-in as installed.
        settings.dropIn = {rig.dir / "config", rig.dir / "etc-default.pa"};
        LinuxAudio audio(rig.queue, settings);
        ASSERT_TRUE(audio.isConnected());
        EXPECT_TRUE(audio.isVirtualMicReady());
        EXPECT_TRUE(audio.installation().isInstalled());
        EXPECT_EQ(server.pactl({"list", "short", "modules"}).value_or("?"), modules) << "no second set of modules";
    }
    // LinuxAudio was destroyed with the block; the source that the server made remains.
    EXPECT_NE(sources().find(PulseVirtualMicrophone::sourceName), std::string::npos) << "installed: it stays";
}
