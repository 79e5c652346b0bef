/*
 * Parses the shared --config FILE option and checks a configuration file before a store opens it.
 */
#include "app/cli/ConfigFileOption.h"

#include "core/Files.h"

#include <system_error>

namespace tovaro::cli {

std::optional<std::filesystem::path> parseConfigFileOption(const Arguments& arguments)
{
    std::optional<std::filesystem::path> file;
    OptionReader reader(arguments);
    while (!reader.done()) {
        const std::string& argument = reader.next();
        if (argument == "--config") {
            // A second --config is refused rather than letting the later one silently win.
            if (file) throw UsageError("--config given twice");
            std::string value = reader.value(argument);
            if (value.empty()) throw UsageError("--config needs a file name");
            file = std::filesystem::path(value);
        } else if (argument.rfind("-", 0) == 0) {
            throw UsageError("unknown option '" + argument + "'");
        } else {
            throw UsageError("unexpected argument '" + argument + "'");
        }
    }
    return file;
}

void checkConfigFile(const std::filesystem::path& file, ConfigFolder folderRule)
{
    std::error_code ec;
    // The error_code overload does not throw. If the status cannot be read, the file counts as
    // missing and the folder checks below decide.
    auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status)) {
        if (std::filesystem::is_directory(status)) throw UsageError(file.string() + " is a folder, not a file");
        std::error_code readError;
        // The whole file is read only to prove that it can be read, so an unreadable file fails
        // here with the system's message.
        if (!files::read(file, &readError))
            throw UsageError("cannot read " + file.string() + ": " + readError.message());
        return;
    }
    std::filesystem::path folder = file.parent_path();
    // A bare name like "config.json" has an empty parent path, so there is no folder to check.
    if (folder.empty()) return;
    if (folderRule == ConfigFolder::mustExist) {
        std::error_code folderError;
        if (std::filesystem::is_directory(folder, folderError)) return;
        if (std::filesystem::exists(folder, folderError))
            throw UsageError("cannot use the folder " + folder.string() + ": it is not a folder");
        throw UsageError("the folder " + folder.string() + " does not exist");
    }
    // With the made rule, the whole chain of missing folders is created.
    if (!files::createDirectories(folder)) throw UsageError("cannot create the folder " + folder.string());
}

} // namespace tovaro::cli
