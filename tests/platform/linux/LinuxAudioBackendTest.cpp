/*
 * Checks how the Linux audio backend is picked and built. It covers the text of the audio switch
 * and the choice between PulseAudio and simulated audio. It also checks what makeAudioBackend
 * yields when no server answers and when a private server does. With a server, the virtual
 * microphone exists while the backend lives. Once the backend is destroyed, the microphone is gone
 * from the server's lists of sources and sinks.
 */
#include "platform/linux/LinuxAudioBackend.h"

#include "platform/linux/LinuxAudioTexts.h"

#include "support/PrivatePulseServer.h"
#include "support/TempDir.h"
#include "support/WaitableManualQueue.h"

#include <gtest/gtest.h>

using namespace tovaro;

TEST(LinuxAudioBackendTest, TheSwitchValues)
{
    // Only these three lowercase spellings are accepted; anything else, even with a trailing
    // blank, is nullopt.
    EXPECT_EQ(audioOptionFromString("auto"), AudioOption::automatic);
    EXPECT_EQ(audioOptionFromString("pulse"), AudioOption::pulse);
    EXPECT_EQ(audioOptionFromString("sim"), AudioOption::sim);
    for (const char* other : {"", "Pulse", "pipewire", "alsa", "auto "}) {
        EXPECT_EQ(audioOptionFromString(other), std::nullopt) << other;
    }
}

TEST(LinuxAudioBackendTest, AutoTakesTheServerWhenOneAnswersAndAForcedChoiceStands)
{
    struct Case {
        AudioOption option;
        bool serverAnswers;
        AudioBackend expected;
    };
    // Only automatic depends on the probe, taking pulse when the server answers and sim otherwise.
    // A forced pulse or sim stands either way.
    const std::vector<Case> cases{
        {AudioOption::automatic, true, AudioBackend::pulse},
        {AudioOption::automatic, false, AudioBackend::sim},
        {AudioOption::pulse, true, AudioBackend::pulse},
        {AudioOption::pulse, false, AudioBackend::pulse},
        {AudioOption::sim, true, AudioBackend::sim},
        {AudioOption::sim, false, AudioBackend::sim},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseAudioBackend(c.option, AudioBackendProbe{c.serverAnswers}), c.expected)
            << int(c.option) << " " << c.serverAnswers;
    }
}

namespace {

// Settings for a given server address, with the drop-in config home under the test's directory and
// a start timeout of 5 seconds.
PulseAudioSettings settingsFor(const std::string& server, const std::filesystem::path& configHome)
{
    PulseAudioSettings settings;
    settings.server = server;
    settings.startTimeoutSeconds = 5;
    settings.dropIn.configHome = configHome;
    return settings;
}

} // namespace

TEST(LinuxAudioBackendTest, WithoutAServerAutoFallsBackToSimulatedAudioWithAWarning)
{
    test::WaitableManualQueue queue;
    test::TempDir dir;
    // A socket path nobody listens on, with the timeout cut to half a second.
    auto settings = settingsFor("unix:" + (dir / "nobody-listens").string(), dir / "config");
    settings.startTimeoutSeconds = 0.5;

    // Automatic falls back to sim with no audio object, the fallback text and a warning.
    const MadeAudioBackend automatic = makeAudioBackend(AudioOption::automatic, queue, settings);
    EXPECT_EQ(automatic.backend, AudioBackend::sim);
    EXPECT_EQ(automatic.audio, nullptr);
    EXPECT_EQ(automatic.logText, linuxAudioTexts::noServerFallback);
    EXPECT_TRUE(automatic.warning);

    // A forced pulse still builds an audio object, which is not connected, and warns that it keeps
    // retrying.
    const MadeAudioBackend forced = makeAudioBackend(AudioOption::pulse, queue, settings);
    EXPECT_EQ(forced.backend, AudioBackend::pulse);
    ASSERT_NE(forced.audio, nullptr) << "a forced choice keeps trying to reach the server";
    EXPECT_FALSE(forced.audio->isConnected());
    EXPECT_EQ(forced.logText, linuxAudioTexts::noServerRetrying);
    EXPECT_TRUE(forced.warning);

    // Choosing sim is not a fallback, so there is no warning.
    const MadeAudioBackend simulated = makeAudioBackend(AudioOption::sim, queue, settings);
    EXPECT_EQ(simulated.backend, AudioBackend::sim);
    EXPECT_EQ(simulated.audio, nullptr);
    EXPECT_FALSE(simulated.warning);
}

TEST(LinuxAudioBackendTest, WithAServerAutoTakesItAndTheVirtualMicrophoneComesAndGoesWithTheApplication)
{
    test::PrivatePulseServer server;
    ASSERT_TRUE(server.isRunning()) << server.error();
    test::WaitableManualQueue queue;
    test::TempDir dir;
    // Lists the server's sources through pactl, giving "?" when pactl returns nothing.
    const auto sources = [&] { return server.pactl({"list", "short", "sources"}).value_or("?"); };
    // The virtual microphone's source must not exist before the backend is made.
    ASSERT_EQ(sources().find(PulseVirtualMicrophone::sourceName), std::string::npos);
    {
        MadeAudioBackend made
            = makeAudioBackend(AudioOption::automatic, queue, settingsFor(server.address(), dir / "c"));
        ASSERT_EQ(made.backend, AudioBackend::pulse);
        ASSERT_NE(made.audio, nullptr);
        EXPECT_FALSE(made.warning) << made.logText;
        // The log text starts with the using-server prefix followed by the name of the server that
        // answered.
        EXPECT_EQ(made.logText.rfind(std::string(linuxAudioTexts::usingServerPrefix) + "pulseaudio", 0), 0u)
            << made.logText;
        EXPECT_TRUE(made.audio->isVirtualMicReady());
        EXPECT_NE(sources().find(PulseVirtualMicrophone::sourceName), std::string::npos);

        // The port shows both halves at once, under one name.
        PulseAudioSystem& system = made.audio->system();
        // Counts sources and sinks that carry the microphone's shared description; one of each
        // makes 2.
        int named = 0;
        for (const auto& [index, device] : system.state().sources) named += device.description == "Vendrel Remote Mic";
        for (const auto& [index, device] : system.state().sinks) named += device.description == "Vendrel Remote Mic";
        EXPECT_EQ(named, 2);
    }
    // The backend was destroyed at the end of the scope above, so its source and sink must both be
    // gone from the server.
    const std::string after = sources();
    EXPECT_EQ(after.find(PulseVirtualMicrophone::sourceName), std::string::npos) << after;
    EXPECT_EQ(server.pactl({"list", "short", "sinks"}).value_or("?").find(PulseVirtualMicrophone::sinkName),
        std::string::npos);
}
