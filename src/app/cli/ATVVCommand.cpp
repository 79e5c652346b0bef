// `tovaro atvv HEX [--version v0.4|v1.0]`: parses one control notification of the voice service
// and prints the packet as one JSON object.

#include "app/cli/Command.h"

#include "core/Hex.h"
#include "voice/ATVVControlPacket.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tovaro::cli {

namespace {

using Json = nlohmann::ordered_json;

// Used as the visitor for std::visit over the parsed packet's payload. Each alternative becomes an
// object with a single key naming its kind, so that key alone tells which packet was recognised.
// Codecs are named through caseName and the capabilities version through rawValue. Bytes that
// matched no known packet are printed back as hex under "unknown".
struct PacketToJson {
    Json operator()(const ATVVControlPacket::AudioStop& p) const { return {{"audioStop", {{"reason", p.reason}}}}; }
    Json operator()(const ATVVControlPacket::AudioStart& p) const
    {
        return {{"audioStart", {{"reason", p.reason}, {"codec", caseName(p.codec)}, {"streamID", p.streamID}}}};
    }
    Json operator()(const ATVVControlPacket::AudioSync& p) const
    {
        return {{"audioSync",
            {{"codec", caseName(p.codec)}, {"sequence", p.sequence}, {"predictor", p.predictor},
                {"stepIndex", p.stepIndex}}}};
    }
    Json operator()(const ATVVCapabilities& c) const
    {
        return {{"capabilities",
            {{"version", rawValue(c.version)}, {"codecs", c.codecs}, {"interactionModel", c.interactionModel},
                {"frameSize", c.frameSize}, {"summary", c.summary()}}}};
    }
    Json operator()(const ATVVControlPacket::MicOpenError& p) const { return {{"micOpenError", {{"code", p.code}}}}; }
    Json operator()(const ATVVControlPacket::Unknown& p) const { return {{"unknown", hex::format(p.bytes)}}; }
    Json operator()(const ATVVControlPacket::StartSearch&) const { return {{"startSearch", Json::object()}}; }
};

// Options and hex words may come in any order. Every argument that does not start with "--" is
// joined into one text, so "04 01" and "04" "01" parse the same.
int run(const Arguments& arguments, Io& io)
{
    OptionReader options(arguments);
    std::optional<ATVVVersion> version;
    std::optional<std::string> text;
    while (!options.done()) {
        const std::string& argument = options.next();
        // Without this option the version stays empty and goes to ATVVControlPacket::parse as it
        // is. A value that fromRawValue does not know is refused here, before any parsing.
        if (argument == "--version") {
            std::string raw = options.value(argument);
            version = fromRawValue<ATVVVersion>(raw);
            if (!version) throw UsageError("unknown version '" + raw + "' (v0.4 or v1.0)");
        } else if (argument.starts_with("--")) {
            throw UsageError("unknown option " + argument);
        } else {
            // "04 01 02 07" may come as one argument or as several.
            text = text ? *text + " " + argument : argument;
        }
    }
    // No hex argument was given at all, as opposed to one that holds no bytes.
    if (!text) throw UsageError("missing the packet's hex bytes");
    // An empty result means the text was not hexadecimal bytes. A parsed but empty vector is
    // handled separately below.
    auto bytes = hex::parse(*text);
    if (!bytes) throw UsageError("not hexadecimal bytes: '" + *text + "'");
    // No bytes is no packet: an empty argument is more likely a shell variable that was not set.
    if (bytes->empty()) throw UsageError("missing the packet's hex bytes (got '" + *text + "')");
    // The result is printed as a single JSON line, so each run prints exactly one value.
    io.out << std::visit(PacketToJson{}, ATVVControlPacket::parse(*bytes, version).payload).dump() << "\n";
    return 0;
}

// This runs during static initialisation. That puts "atvv" into the command table before
// runCommandLine looks it up.
const CommandRegistration registration("atvv", "atvv HEX [--version v0.4|v1.0]   parse a voice control packet", run);

} // namespace

} // namespace tovaro::cli
