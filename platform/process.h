// Running a program of the system (found on PATH) and taking its output: no shell is involved,
// so no argument is ever read as a command.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct CVQProcessResult {
    bool started = false;
    bool cancelled = false;
    int exitCode = -1; // -1 when the program did not end by itself
    std::string out;
    std::string err; // the system's message when the program could not be started
};

class CVQProcess {
public:
    // Output beyond this is dropped.
    static constexpr std::size_t kMaxOutput = 64 * 1024;

    // Whether program is an executable file in one of the folders of PATH.
    static bool OnPath(const std::string& program);

    // Runs program with args and waits for its end. cancelled is asked every 50 ms; when it
    // answers true the program is ended (asked to terminate, killed a second later).
    static CVQProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                                const std::function<bool()>& cancelled = {});
};
