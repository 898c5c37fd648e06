// Programs started with posix_spawnp, their output read through pipes.
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPollMs = 50;
constexpr auto kTermGrace = std::chrono::seconds(1);

// Reads what is waiting on fd into out (up to the limit); false at its end.
bool Drain(int fd, std::string& out) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // End of file, and read errors other than EINTR and EAGAIN, report the end. An interrupted or
    // empty read keeps the descriptor open.
    if (n <= 0)
        return n < 0 && (errno == EINTR || errno == EAGAIN);
    // room is zero once out holds kMaxOutput, so further output is still read from the pipe but
    // thrown away.
    const std::size_t room = CVQProcess::kMaxOutput - std::min(out.size(), CVQProcess::kMaxOutput);
    out.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    return true;
}

// Ends a child that was asked to stop: terminate, then kill when it does not go.
int EndChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    int status = 0;
    // waitpid is polled every 50 ms for a second before SIGKILL, after which a blocking wait
    // collects the child.
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        ::usleep(kPollMs * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

bool CVQProcess::OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // A name containing a slash is a path rather than something to look up on PATH, and is
    // refused.
    if (!path || program.empty() || program.find('/') != std::string::npos)
        return false;
    const std::string folders(path);
    // The loop runs until start passes the end so that an empty last entry is also seen:
    // "/usr/bin:" is searched as "/usr/bin" and then ".", the current folder.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string file = folder + "/" + program;
        struct stat status {};
        if (::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

CVQProcessResult CVQProcess::Run(const std::string& program, const std::vector<std::string>& args,
                                 const std::function<bool()>& cancelled) {
    CVQProcessResult result;
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the child, while the dup2 onto descriptors 1 and 2
    // gives it copies without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's input is /dev/null, so a program that asks for input reads end of file instead
    // of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // After the spawn the parent drops its write ends, so the read ends reach end of file once
    // every process holding them has closed them.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(out[0]);
        ::close(err[0]);
        // posix_spawnp returns its error number rather than setting errno, and started stays
        // false.
        result.err = std::strerror(rc);
        return result;
    }
    result.started = true;
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const auto readOutput = [&](int timeoutMs) {
        // With both pipes closed, the wait still lasts timeoutMs, so the loop below keeps its 50
        // ms pace instead of spinning.
        if (fds[0].fd < 0 && fds[1].fd < 0) {
            ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return false;
        }
        // A timeout, an error or nothing ready returns false, which ends the final reading loop.
        if (::poll(fds, 2, timeoutMs) <= 0)
            return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            if (!Drain(fds[i].fd, i == 0 ? result.out : result.err)) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        return true;
    };
    int status = 0;
    // The child's end is watched apart from its output: a program may close its output and
    // go on, or leave it to a program of its own.
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (cancelled && cancelled()) {
            result.cancelled = true;
            status = EndChild(pid);
            break;
        }
        readOutput(kPollMs);
    }
    // What it wrote last; a program it left running may go on writing, so only a little.
    for (int round = 0; round < 64 && readOutput(0); ++round) {
    }
    for (const struct pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    // A cancelled run, or one ended by a signal, keeps exitCode at -1.
    if (!result.cancelled && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}
