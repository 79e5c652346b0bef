#include "macos/input/LogLineSplitter.h"

#include <algorithm>

namespace tovaro {

void LogLineSplitter::feed(std::string_view chunk, const LineHandler& line)
{
    size_t position = 0;
    while (position < chunk.size()) {
        size_t newline = chunk.find('\n', position);
        bool ended = newline != std::string_view::npos;
        std::string_view piece = chunk.substr(position, ended ? newline - position : std::string_view::npos);

        if (!discardingLine_) {
            if (buffer_.size() + piece.size() > limit_) {
                buffer_.clear();
                discardingLine_ = true;
            } else if (ended && buffer_.empty()) {
                // The whole line lies in this chunk: hand it out without copying.
                if (line) line(piece);
                position = newline + 1;
                continue;
            } else {
                append(piece);
            }
        }
        if (!ended) return; // the line goes on in the next chunk

        if (!discardingLine_ && line) line(std::string_view(buffer_.data(), buffer_.size()));
        buffer_.clear();
        discardingLine_ = false;
        position = newline + 1;
    }
}

void LogLineSplitter::reset()
{
    buffer_.clear();
    discardingLine_ = false;
}

void LogLineSplitter::append(std::string_view piece)
{
    size_t needed = buffer_.size() + piece.size();
    if (needed > buffer_.capacity()) {
        // Grow geometrically, but never past the limit: the limit is all a line may take.
        buffer_.reserve(std::min(limit_, std::max(needed, buffer_.capacity() * 2)));
    }
    buffer_.insert(buffer_.end(), piece.begin(), piece.end());
}

} // namespace tovaro
