#pragma once
// Whether other processes (the program under test, an X server) have done all they had to do,
// as the kernel sees them. Time alone cannot tell it on a busy machine: a program waiting for
// the processor uses no processor time and draws nothing, as a finished one does, for as long
// as the machine keeps it waiting. A process is quiet when every one of its threads sleeps
// (waits for input, a timer or another thread) and none of them has run since it was last
// looked at.
#include <QElapsedTimer>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

namespace varnak::test
{

// The text of a file of /proc, empty when it cannot be read. A process or thread that ends
// while its file is read makes the read fail (ESRCH); a stream buffer read through iterators
// throws then, so the file is read by plain reads.
inline std::string ProcText(const std::string &path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, size_t(n));
    ::close(fd);
    return n < 0 ? std::string() : text;
}

// What the threads of a process are doing now, as /proc tells it.
struct ProcessActivity {
    bool gone = true;
    // Every thread sleeps: none runs, waits for the processor or for the disk.
    bool asleep = false;
    // Nanoseconds run and times put on a processor, summed over the threads: unchanged while
    // no thread has run at all, however briefly.
    long long runNs = 0, runs = 0;
    bool operator==(const ProcessActivity &) const = default;
};

inline ProcessActivity ActivityOf(long long pid)
{
    namespace fs = std::filesystem;
    ProcessActivity a;
    if (pid <= 0)
        return a;
    std::error_code ec;
    fs::directory_iterator it(fs::path("/proc") / std::to_string(pid) / "task", ec);
    if (ec)
        return a;
    a.gone = false;
    a.asleep = true;
    bool any = false;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string text = ProcText(it->path() / "stat");
        const size_t close = text.rfind(')');
        // A thread that ended while it was looked at tells nothing.
        if (close == std::string::npos || close + 2 >= text.size())
            continue;
        any = true;
        a.asleep = a.asleep && text[close + 2] == 'S';
        std::ifstream sched(it->path() / "schedstat");
        long long ns = 0, wait = 0, slices = 0;
        if (sched >> ns >> wait >> slices) {
            a.runNs += ns;
            a.runs += slices;
        } else {
            // Without scheduler statistics: the clock ticks of user and system time.
            std::istringstream fields(text.substr(close + 2));
            std::string field;
            for (int k = 3; k <= 15 && fields >> field; ++k)
                if (k == 14 || k == 15)
                    a.runNs += std::stoll(field);
        }
    }
    if (ec || !any) {
        a.gone = true;
        a.asleep = false;
    }
    return a;
}

// Looks at processes again and again for a stretch of `quietMs` in which all of them are
// quiet. Processes that are gone never are.
class QuietWatch
{
  public:
    QuietWatch(std::vector<long long> pids, int quietMs) : pids_(std::move(pids)), quietMs_(quietMs)
    {
        Restart();
    }
    // Starts the stretch again from now.
    void Restart()
    {
        last_.clear();
        since_.start();
    }
    // Looks now; whether every process has been quiet since `quietMs` ago.
    bool Quiet()
    {
        std::vector<ProcessActivity> now;
        bool asleep = true;
        for (long long pid : pids_) {
            now.push_back(ActivityOf(pid));
            asleep = asleep && now.back().asleep;
        }
        if (!asleep || now != last_) {
            last_ = now;
            since_.restart();
            return false;
        }
        return since_.elapsed() >= quietMs_;
    }

  private:
    std::vector<long long> pids_;
    int quietMs_;
    std::vector<ProcessActivity> last_;
    QElapsedTimer since_;
};

} // namespace varnak::test
