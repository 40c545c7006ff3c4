#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

namespace quillbrae::bench {

// Wall-clock seconds that a shell command takes, its output discarded; negative when it fails.
inline double secondsToRun(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return status == 0 ? elapsed.count() : -1.0;
}

} // namespace quillbrae::bench
