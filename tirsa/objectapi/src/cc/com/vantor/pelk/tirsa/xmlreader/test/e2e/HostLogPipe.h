// The out-of-process host's log file as a named pipe that the test reads:
// what the host logs is kept in text(), and holdAt() stops reading once
// the text read so far shows a point of the host's work. From then on the
// host's next log writes fill the pipe (one page) and block, and with them
// the work that logs, until release(); a kill while held lands at that
// point whatever the machine's load. The pipe is also open for writing
// here, so that a host started after the last one died opens it at once
// and the reader never sees its end. Any thread; made before the host
// starts, destroyed after it ended. Header only.
#ifndef SIMARRAY_HOST_LOG_PIPE_H
#define SIMARRAY_HOST_LOG_PIPE_H

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace simarraye2e {

class HostLogPipe {
public:
    explicit HostLogPipe(const std::string& path)
    {
        if (::mkfifo(path.c_str(), 0600) != 0 || ::pipe2(_wake, O_CLOEXEC) != 0)
            return;
        _fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (_fd < 0)
            return;
        // The smallest pipe: the host gets at most a page past the point.
        ::fcntl(_fd, F_SETPIPE_SZ, 4096);
        _reader = std::thread([this] { read(); });
    }
    ~HostLogPipe()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        wake();
        if (_reader.joinable())
            _reader.join();
        for (int fd : {_fd, _wake[0], _wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    HostLogPipe(const HostLogPipe&) = delete;
    HostLogPipe& operator=(const HostLogPipe&) = delete;

    bool ready() const { return _reader.joinable(); }

    std::string text() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _text;
    }

    // Stops reading as soon as the text read holds count times marker
    // after the first after (from the start when empty); whether it did
    // within the limit (else reading goes on).
    bool holdAt(const std::string& after, const std::string& marker, unsigned count, int limitSeconds)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _point = Point{after, marker, count, after.empty(), 0, 0};
        _armed = true;
        _held = reached();
        if (!_held)
            _changed.wait_for(lock, std::chrono::seconds(limitSeconds), [this] { return _held; });
        _armed = false;
        return _held;
    }

    // Reads on; the host goes on.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _held = false;
        }
        wake();
    }

    // Waits, not held, until text() holds what was written to the pipe
    // before the call: the pipe was found empty after it. Whether it was
    // within the limit.
    bool drain(int limitSeconds)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(limitSeconds), [this] {
            int queued = 0;
            return ::ioctl(_fd, FIONREAD, &queued) == 0 && queued == 0;
        });
    }

private:
    void wake()
    {
        const char c = 0;
        if (_wake[1] >= 0)
            (void)!::write(_wake[1], &c, 1);
    }

    void read()
    {
        for (;;) {
            bool held = false;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_stopping)
                    return;
                held = _held;
            }
            pollfd fds[2] = {{_wake[0], POLLIN, 0}, {_fd, POLLIN, 0}};
            if (::poll(fds, held ? 1 : 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                char drained[64];
                (void)!::read(_wake[0], drained, sizeof drained);
            }
            if (held || (fds[1].revents & POLLIN) == 0)
                continue;
            // Small reads, so that holding stops within a page of the point;
            // read under the lock, so that drain() sees the pipe and the text
            // agree.
            std::lock_guard<std::mutex> lock(_mutex);
            char buffer[256];
            const ssize_t n = ::read(_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            _text.append(buffer, static_cast<size_t>(n));
            if (_armed && reached())
                _held = true;
            _changed.notify_all();
        }
    }

    struct Point {
        std::string after;
        std::string marker;
        unsigned wanted;
        bool afterSeen;
        unsigned found;
        size_t scanned;  // where the search goes on
    };

    // Whether the text has reached the point; scans only what came since
    // the last call. Under the mutex.
    bool reached()
    {
        Point& p = _point;
        if (!p.afterSeen) {
            const size_t at = _text.find(p.after, p.scanned);
            if (at == std::string::npos) {
                p.scanned = _text.size() < p.after.size() ? 0 : _text.size() - p.after.size() + 1;
                return false;
            }
            p.afterSeen = true;
            p.scanned = at + p.after.size();
        }
        for (size_t at = _text.find(p.marker, p.scanned); at != std::string::npos && p.found < p.wanted;
             at = _text.find(p.marker, p.scanned)) {
            ++p.found;
            p.scanned = at + p.marker.size();
        }
        if (p.found < p.wanted && _text.size() >= p.marker.size())
            p.scanned = std::max(p.scanned, _text.size() - p.marker.size() + 1);
        return p.found >= p.wanted;
    }

    int _fd = -1;
    int _wake[2] = {-1, -1};
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::string _text;
    Point _point{};
    bool _armed = false;
    bool _held = false;
    bool _stopping = false;
    std::thread _reader;
};

}  // namespace simarraye2e

#endif
