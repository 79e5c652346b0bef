#pragma once

#include "core/ChildProcess.h"
#include "support/TempDir.h"

#include <QSocketNotifier>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/support/PrivateBus.h"
#include "platform/linux/support/PrivateXServer.h"

namespace tovaro::test {

// The desktop of the tray tests: an X server, a session bus and a tray host (tray_host.py) of
// their own. The host's reports are read as they come, on the Qt event loop.
class TrayPlace {
public:
    static inline TrayPlace* current = nullptr;

    bool start()
    {
        if (!x_.isRunning()) return fail(x_.error());
        if (!bus_.isRunning()) return fail("the private bus did not start");
        ChildProcess::Options options;
        options.standardOutput = ChildProcess::Output::pipe;
        auto host = ChildProcess::spawn(
            "/usr/bin/python3", {(sourceDir() / "tests/ui/qt/tray/tray_host.py").string(), bus_.address()}, options);
        if (!host) return fail("cannot start the tray host");
        host_ = std::move(*host);
        // Its first line says it holds its name; nothing else runs yet.
        if (readLine(host_->standardOutput().get()) != R"({"event": "ready"})")
            return fail("the tray host did not start");
        ::fcntl(host_->standardOutput().get(), F_SETFL, O_NONBLOCK);
        return true;
    }

    ~TrayPlace()
    {
        notifier_.reset();
        if (host_) host_->terminate(5.0);
    }

    const std::string& display() const { return x_.display(); }
    const std::string& busAddress() const { return bus_.address(); }
    const std::string& error() const { return error_; }

    // Starts reading the host's reports (needs the application object).
    void listen()
    {
        if (notifier_) return;
        notifier_ = std::make_unique<QSocketNotifier>(host_->standardOutput().get(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
    }

    // The oldest report not taken yet.
    std::optional<nlohmann::json> takeReport()
    {
        read();
        if (reports_.empty()) return std::nullopt;
        nlohmann::json report = std::move(reports_.front());
        reports_.pop_front();
        return report;
    }

private:
    bool fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    void read()
    {
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(host_->standardOutput().get(), buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            pending_.append(buffer, static_cast<size_t>(got));
        }
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            reports_.push_back(nlohmann::json::parse(pending_.substr(0, end)));
            pending_.erase(0, end + 1);
        }
    }

    PrivateXServer x_;
    PrivateBus bus_;
    std::optional<ChildProcess> host_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string pending_;
    std::deque<nlohmann::json> reports_;
    std::string error_;
};

} // namespace tovaro::test
