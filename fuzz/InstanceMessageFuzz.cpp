// A later start's line comes from another process over the local socket: any bytes must be read
// without failing, and what is accepted must survive writing it again.

#include "platform/InstanceMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    if (auto arguments = tovaro::instanceMessage::decodeArguments(line)) {
        if (tovaro::instanceMessage::decodeArguments(tovaro::instanceMessage::encodeArguments(*arguments)) != arguments)
            std::abort();
    }
    (void)tovaro::instanceMessage::isAcceptance(line);
    return 0;
}
