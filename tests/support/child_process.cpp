// fork and exec with the output sent to files, so that a chatty child never blocks on a pipe.
#include "tests/support/child_process.h"

#include "tests/support/test_files.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a program as a child process with an environment built from the inherited one plus SetEnv
// overrides, standard input from a file or a pseudo-terminal, and stdout and stderr written to
// files in the output folder. Start builds argv and envp from strings the object owns before it
// forks, so the child only opens files, redirects, changes folder and execs, and exits with 127 on
// any failure there. Wait polls with WNOHANG until the child ends or the time runs out, then
// clears the pid so the destructor only kills a child still running. The setters take effect only
// when called before Start.
extern char** environ;

CVQChildProcess::CVQChildProcess(std::string program, std::vector<std::string> args,
                                 std::string outputDir)
    : m_program(std::move(program)), m_args(std::move(args)), m_outputDir(std::move(outputDir)) {}

CVQChildProcess::~CVQChildProcess() {
    // A child that Wait already reaped has m_pid -1. Otherwise it is killed and reaped here, so no
    // zombie outlives the object.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_terminal >= 0)
        ::close(m_terminal);
}

void CVQChildProcess::Type(const std::string& text) const {
    // Writes nothing unless UseTerminalInput was set and Start opened the terminal; the byte count
    // is ignored.
    if (m_terminal >= 0) [[maybe_unused]]
        const ssize_t n = ::write(m_terminal, text.data(), text.size());
}

bool CVQChildProcess::Start() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // An inherited entry whose name SetEnv overrides is dropped, so each name appears once,
        // e.g. inherited "PATH=/bin" gives way to m_env's PATH; an entry without '=' is compared
        // whole.
        if (!m_env.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : m_env)
        env.push_back(name + "=" + value);
    // The pointers point into m_program, m_args and env, so they stay valid through fork and
    // execve; argv[0] is the program path itself.
    std::vector<char*> argv{m_program.data()};
    for (std::string& a : m_args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = m_outputDir + "/stdout.txt";
    const std::string err = m_outputDir + "/stderr.txt";

    std::string input = m_stdinFile;
    if (m_terminalInput) {
        // The master side stays with this process for Type; the child opens the slave side, whose
        // path ptsname gives.
        m_terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_terminal < 0 || ::grantpt(m_terminal) != 0 || ::unlockpt(m_terminal) != 0)
            return false;
        input = ::ptsname(m_terminal);
    }

    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        // Runs in the child only. Both output files are truncated on every Start, so they hold
        // this run's output alone.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int inFd = ::open(input.c_str(), m_terminalInput ? O_RDWR | O_NOCTTY : O_RDONLY);
        if (outFd < 0 || errFd < 0 || inFd < 0)
            ::_exit(127);
        ::dup2(inFd, STDIN_FILENO);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        // The folder changes after the redirection, so relative output and input paths resolve
        // against this process's folder.
        if (!m_workingDir.empty() && ::chdir(m_workingDir.c_str()) != 0)
            ::_exit(127);
        ::execve(m_program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // True means only that fork worked: an exec failure shows up later as exit code 127 from Wait.
    return true;
}

void CVQChildProcess::Signal(int signal) const {
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

int CVQChildProcess::Wait(std::chrono::milliseconds timeout) {
    // -1 for a child never started or already reaped.
    if (m_pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_pid = -1;
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            // E.g. a child ended by SIGKILL (9) gives 137.
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        }
        // On a time-out m_pid is kept, so a later Wait, Signal or the destructor still reaches the
        // child.
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int CVQChildProcess::Run(std::chrono::milliseconds timeout) {
    return Start() ? Wait(timeout) : -1;
}

// Complete only once the child has ended, since the child writes this file while it runs.
std::string CVQChildProcess::Stdout() const {
    return vq::test::ReadFile(m_outputDir + "/stdout.txt");
}

std::string CVQChildProcess::Stderr() const {
    return vq::test::ReadFile(m_outputDir + "/stderr.txt");
}
