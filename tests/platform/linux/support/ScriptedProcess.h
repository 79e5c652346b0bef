#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tovaro::test {

// A helper program the test talks to in lines: its standard input and output are pipes, it runs
// in a process group of its own with extra environment variables, and it is stopped by its
// process id (the whole group) when the object goes away.
class ScriptedProcess {
public:
    ScriptedProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        if (pid_ < 0) stop();
    }
    ~ScriptedProcess() { stop(); }
    ScriptedProcess(const ScriptedProcess&) = delete;
    ScriptedProcess& operator=(const ScriptedProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    void writeLine(const std::string& line)
    {
        std::string data = line + "\n";
        const char* p = data.data();
        size_t left = data.size();
        while (left > 0 && input_ >= 0) {
            ssize_t n = ::write(input_, p, left);
            if (n <= 0) return;
            p += n;
            left -= size_t(n);
        }
    }

    // The next line of output, without its newline; absent at end of output or when
    // `timeoutSeconds` of real time pass first.
    std::optional<std::string> readLine(double timeoutSeconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        for (;;) {
            auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || output_ < 0) return std::nullopt;
            pollfd fd{output_, POLLIN, 0};
            if (::poll(&fd, 1, int(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    // Sends a command line and returns the answer line.
    std::string ask(const std::string& command, double timeoutSeconds = 30)
    {
        writeLine(command);
        return readLine(timeoutSeconds).value_or("<no answer>");
    }

    // Closing its input asks the program to end; whatever is left of its group is killed.
    void stop()
    {
        if (input_ >= 0) ::close(std::exchange(input_, -1));
        if (pid_ > 0) {
            // Helpers end on end of input; a short grace period, then the whole group goes.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(-pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                pollfd fd{output_, POLLIN, 0};
                if (output_ >= 0 && ::poll(&fd, 1, 50) > 0) {
                    char chunk[4096];
                    if (::read(output_, chunk, sizeof chunk) <= 0) {
                        ::close(std::exchange(output_, -1));
                    }
                } else if (output_ < 0) {
                    ::poll(nullptr, 0, 50);
                }
            }
            ::kill(-pid_, SIGKILL); // anything the helper started and left behind
            pid_ = -1;
        }
        if (output_ >= 0) ::close(std::exchange(output_, -1));
    }

    // Stops a server that does not read its input: SIGTERM to its group, then waits.
    void terminate()
    {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            ::kill(-pid_, SIGKILL);
            pid_ = -1;
        }
        stop();
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

} // namespace tovaro::test
