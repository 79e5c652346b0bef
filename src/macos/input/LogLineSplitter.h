#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace tovaro {

// Cuts a byte stream that arrives in chunks of any size into lines at line feeds (0x0A). A line
// of at most `limit` bytes (without its line feed) is handed out once, after its line feed has
// arrived, however it was split across chunks; a longer line is skipped whole, up to and
// including its line feed. The bytes of the unfinished line are kept, never more than `limit`
// of them, so a stream that never ends its line cannot grow memory. Lines are handed out as
// they are: a carriage return before the line feed stays part of the line.
//
// Not thread-safe: one owner feeds it.
class LogLineSplitter {
public:
    static constexpr size_t defaultLimit = 65536;
    // A line without its line feed; the view is valid only during the call.
    using LineHandler = std::function<void(std::string_view line)>;

    explicit LogLineSplitter(size_t limit = defaultLimit)
        : limit_(limit)
    {
    }

    // Scans the chunk once, calling `line` for every complete line it finishes.
    void feed(std::string_view chunk, const LineHandler& line);
    // Forgets the unfinished line and any skipping in progress.
    void reset();

    size_t limit() const { return limit_; }
    // Bytes of the unfinished line held now (at most `limit`).
    size_t bufferedBytes() const { return buffer_.size(); }
    // Memory reserved for the unfinished line (at most `limit`).
    size_t bufferCapacity() const { return buffer_.capacity(); }
    // The unfinished line grew too long and is being skipped up to its line feed.
    bool isDiscardingLine() const { return discardingLine_; }

private:
    void append(std::string_view piece);

    size_t limit_;
    // A vector, not a string: its reserve() takes exactly what is asked, so the limit holds
    // for the memory too.
    std::vector<char> buffer_;
    bool discardingLine_ = false;
};

} // namespace tovaro
