/*
 * Reads the "[Desktop Entry]" group of a desktop file line by line into a DesktopEntry, and turns
 * its Exec value into an argument list. parse keeps only the keys it knows and undoes their string
 * escapes with unescaped. execArguments then splits the stored Exec value into words with the
 * quoting undone, and expands or drops the field codes in each word. So the string escapes are
 * already gone before the quoting rules are applied.
 */
#include "platform/linux/DesktopEntry.h"

#include "core/Text.h"

namespace tovaro {

namespace {

// The escapes of string values: \s \n \t \r \\ (a backslash before anything else stays).
std::string unescaped(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that is the last character has nothing to escape, so it is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // An unknown escape keeps both characters, so "\q" stays "\q".
        default:
            out += value[i];
            out += value[i + 1];
            break;
        }
        // Steps past the escaped character, which the switch has already written.
        ++i;
    }
    return out;
}

// The words of an Exec value: blanks separate them; inside double quotes a backslash escapes
// " ` $ and \. nullopt when a quote is not closed.
std::optional<std::vector<std::string>> words(std::string_view command)
{
    std::vector<std::string> out;
    std::string word;
    // inWord tells a pending word from none, so an empty quoted word ("") still counts as a word
    // when a blank or the end follows.
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < command.size()
                && std::string_view("\"`$\\").find(command[i + 1]) != std::string_view::npos) {
                // The escaped character is taken and the loop moves past it. A backslash before
                // any other character is kept as a plain character.
                word += command[++i];
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) out.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // A quote may start in the middle of a word: a"b c"d gives the single word "ab cd".
        if (c == '"')
            quoted = true;
        else
            word += c;
    }
    // An unclosed quote makes the whole value invalid, not just its last word.
    if (quoted) return std::nullopt;
    if (inWord) out.push_back(std::move(word));
    return out;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text)
{
    DesktopEntry entry;
    bool found = false;
    bool inGroup = false;
    size_t start = 0;
    // Using <= lets a last line without a newline be read. After the final line, start becomes
    // size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Lines ending in \r\n are read as if they ended in \n.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header turns reading off, so the keys of other groups are skipped.
            inGroup = line == "[Desktop Entry]";
            // The first group holds the entry; a second one of the same name is not read.
            if (inGroup && found) break;
            found = found || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Only the key is trimmed on both sides. The value loses its leading blanks below but
        // keeps its trailing ones.
        const std::string key = text::trimmed(line.substr(0, equals));
        std::string_view raw = line.substr(equals + 1);
        while (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
        // The whole text before '=' must match, so localized keys such as Name[de] and unknown
        // keys are ignored. A repeated key keeps its last value.
        if (key == "Type")
            entry.type = unescaped(raw);
        else if (key == "Name")
            entry.name = unescaped(raw);
        else if (key == "Exec")
            entry.exec = unescaped(raw);
        else if (key == "TryExec")
            entry.tryExec = unescaped(raw);
        else if (key == "Icon")
            entry.icon = unescaped(raw);
        else if (key == "Hidden")
            entry.hidden = raw == "true";
        else if (key == "NoDisplay")
            entry.noDisplay = raw == "true";
        else if (key == "Terminal")
            entry.terminal = raw == "true";
    }
    if (!found) return std::nullopt;
    return entry;
}

std::optional<std::vector<std::string>> DesktopEntry::execArguments(const std::string& location) const
{
    // parse already undid the string escapes of Exec; this step undoes the quoting level.
    const auto split = words(exec);
    if (!split) return std::nullopt;
    std::vector<std::string> out;
    for (const std::string& word : *split) {
        // A field code standing alone may stand for no argument or for two.
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U" || word == "%d" || word == "%D" || word == "%n"
            || word == "%N" || word == "%v" || word == "%m")
            continue;
        // %i standing alone becomes two arguments, or none when there is no Icon.
        if (word == "%i") {
            if (!icon.empty()) out.insert(out.end(), {"--icon", icon});
            continue;
        }
        std::string expanded;
        // Inside a longer word each code is expanded in place, and file and URL codes expand to
        // nothing, so "--file=%f" becomes "--file=".
        for (size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%') {
                expanded += word[i];
                continue;
            }
            // A lone % at the end of a word is rejected.
            if (i + 1 == word.size()) return std::nullopt;
            switch (word[++i]) {
            case '%':
                expanded += '%';
                break;
            case 'c':
                expanded += name;
                break;
            case 'k':
                expanded += location;
                break;
            case 'i':
                expanded += icon;
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return std::nullopt;
            }
        }
        out.push_back(std::move(expanded));
    }
    // An empty first argument, for example from a lone %c when Name is empty, means there is no
    // program to run.
    if (out.empty() || out.front().empty()) return std::nullopt;
    return out;
}

} // namespace tovaro
