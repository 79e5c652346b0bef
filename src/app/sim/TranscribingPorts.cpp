#include "app/sim/TranscribingPorts.h"

namespace tovaro::sim {

TranscribingProcessLauncher::TranscribingProcessLauncher(ProcessLauncher& inner, std::string shell, Observer observer)
    : inner_(inner)
    , shell_(std::move(shell))
    , observer_(std::move(observer))
{
}

void TranscribingProcessLauncher::run(const std::string& path, const std::vector<std::string>& arguments)
{
    if (observer_) observer_(path, arguments);
    inner_.run(path, arguments);
}

void TranscribingProcessLauncher::runShellCommand(const std::string& command)
{
    if (observer_) observer_(shell_, {"-lc", command});
    inner_.runShellCommand(command);
}

TranscribingWorkspace::TranscribingWorkspace(Workspace& inner, Observer observer)
    : inner_(inner)
    , observer_(std::move(observer))
{
}

void TranscribingWorkspace::openApplication(const std::string& path)
{
    if (observer_) observer_("app", path);
    inner_.openApplication(path);
}

void TranscribingWorkspace::openURL(const std::string& url)
{
    if (observer_) observer_("url", url);
    inner_.openURL(url);
}

void TranscribingWorkspace::revealInFileViewer(const std::string& path)
{
    if (observer_) observer_("reveal", path);
    inner_.revealInFileViewer(path);
}

TranscribingEventPoster::TranscribingEventPoster(EventPoster& inner, Observer observer)
    : inner_(inner)
    , observer_(std::move(observer))
{
}

} // namespace tovaro::sim
