#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The administrator commands that put the loopback plug-in into the macOS audio server's folder
// and take it out again, each followed by a restart of the audio server so it loads or drops it.
namespace tovaro::halDriverCommands {

// Where the audio server looks for plug-ins.
inline constexpr std::string_view installedPath = "/Library/Audio/Plug-Ins/HAL/VendrelVirtualMic.driver";

// The path in single quotes for the shell, every "'" written as '\''.
std::string shellQuoted(std::string_view path);
// Copies the package in (ditto), gives it to root with the modes the server wants, restarts it.
std::string install(const std::filesystem::path& package);
std::string uninstall();

} // namespace tovaro::halDriverCommands
