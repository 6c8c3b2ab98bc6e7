#pragma once
// How the benchmarks that hold our tools against `apitrace replay` run the two: alike, as a user runs
// them on a desktop. Both on one X server (an Xvfb the bench starts, the windows on it), or, without
// Xvfb, both on the surfaceless platform; both pinned to the same one core; llvmpipe rasterizing on
// the thread that calls it in both (LP_NUM_THREADS=0, as on a one-core machine), so neither side's
// figure counts threads the other does not start. The setting is made in the bench's own process
// (environment and CPU affinity), so every child, ours or the peer, and any replay the bench runs
// itself, inherits the same.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace xqft::bench {

// An X server of the bench's own on the first free display from :90; its pid and its name (":N"),
// or 0 when Xvfb is missing or does not come up.
inline pid_t StartXvfb(std::string& displayName)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        return 0;
    const auto socketOf = [](int display) {
        char path[64];
        std::snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", display);
        return std::string(path);
    };
    int display = 90;
    while (display < 200 && access(socketOf(display).c_str(), F_OK) == 0)
        ++display;
    char name[16];
    std::snprintf(name, sizeof name, ":%d", display);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    if (child < 0)
        return 0;
    const std::string socket = socketOf(display);
    for (int i = 0; i < 100; ++i) {
        if (access(socket.c_str(), F_OK) == 0) {
            displayName = name;
            return child;
        }
        if (waitpid(child, nullptr, WNOHANG) == child)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return 0;
}

class CPeerSetting
{
public:
    // Call first in main, before any GL library is loaded or any child started.
    CPeerSetting()
    {
        m_x = StartX();  // before the pinning: the server's work is not on the measured core
        // The last core: the one the build and other work are least likely to crowd first.
        m_core = int(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L)) - 1;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(m_core, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            m_core = -1;
        setenv("LP_NUM_THREADS", "0", 1);
        if (m_x > 0) {
            setenv("DISPLAY", m_display.c_str(), 1);
            setenv("XQFT_PLAYBACK_WINDOWS", "x11", 1);
            unsetenv("WAFFLE_PLATFORM");
        } else {
            unsetenv("DISPLAY");
            setenv("XQFT_PLAYBACK_WINDOWS", "headless", 1);
            setenv("WAFFLE_PLATFORM", "surfaceless_egl", 1);
        }
    }
    ~CPeerSetting()
    {
        if (m_x > 0) {
            kill(m_x, SIGTERM);
            waitpid(m_x, nullptr, 0);
        }
    }
    CPeerSetting(const CPeerSetting&) = delete;
    CPeerSetting& operator=(const CPeerSetting&) = delete;

    bool OnX() const { return m_x > 0; }
    // The core every run is pinned to; -1 when pinning failed.
    int Core() const { return m_core; }

    // `apitrace replay` with the arguments, on the display kind of the setting.
    std::vector<std::string> PeerReplay(std::initializer_list<std::string> args) const
    {
        std::vector<std::string> argv = {"apitrace", "replay"};
        if (!OnX())
            argv.push_back("--headless");
        argv.insert(argv.end(), args);
        return argv;
    }

    // One line saying where both sides run.
    std::string Describe() const
    {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s%s, %s%s, LP_NUM_THREADS=0",
                      OnX() ? "both on X (Xvfb " : "both surfaceless (no Xvfb)", OnX() ? m_display.c_str() : "",
                      OnX() ? ")" : "", m_core >= 0 ? "pinned to core " : "not pinned",
                      m_core >= 0 ? std::to_string(m_core).c_str() : "");
        return line;
    }

private:
    pid_t StartX() { return StartXvfb(m_display); }

    int m_core = -1;
    pid_t m_x = 0;
    std::string m_display;
};

} // namespace xqft::bench
