// A library that a test preloads into the real server to do there what a
// stray close elsewhere in the process would do to a listening socket. On
// a line "close PORT", "file PORT" or "socket PORT" written to the named
// pipe that QUMO_TEST_LISTENER_CUT names, it finds the descriptor of the
// process's socket that listens on the TCP port and closes it (its number
// free for whatever the process opens next), or puts /dev/null, or a new
// socket that is not connected, under its number. After "starve PORT"
// every accept on that listener fails as in a process out of descriptors
// (EMFILE), until "feed PORT". Each line is answered by the line "PORT FD
// WHAT" appended to the file named as the pipe with ".done" after it: WHAT
// is where the number then leads ("-" when closed, "none" in place of FD
// when nothing listened there). For tests only.
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The port whose accepts fail; 0 for none.
std::atomic<int> starved{0};

int portOf(int fd)
{
    sockaddr_storage address;
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

bool listens(int fd)
{
    int accepting = 0;
    socklen_t length = sizeof accepting;
    return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) == 0 && accepting != 0;
}

// The descriptor that listens on port; -1 when none does.
int listenerOf(int port)
{
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return -1;
    int found = -1;
    while (const dirent* e = readdir(fds)) {
        const int fd = atoi(e->d_name);
        if (e->d_name[0] != '.' && fd != dirfd(fds) && portOf(fd) == port && listens(fd))
            found = fd;
    }
    closedir(fds);
    return found;
}

std::string target(int fd)
{
    char link[256];
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string("-");
}

// Puts what under the number fd; closes fd when what is -1.
void replace(int fd, int what)
{
    if (what < 0) {
        close(fd);
        return;
    }
    dup2(what, fd);
    close(what);
}

std::string carryOut(const std::string& line)
{
    const size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return "bad line: " + line;
    const std::string how = line.substr(0, blank);
    const int port = atoi(line.c_str() + blank + 1);
    const int fd = listenerOf(port);
    if (fd < 0)
        return std::to_string(port) + " none -";
    if (how == "starve")
        starved.store(port);
    else if (how == "feed")
        starved.store(0);
    else if (how == "close")
        replace(fd, -1);
    else if (how == "file")
        replace(fd, open("/dev/null", O_RDONLY | O_CLOEXEC));
    else if (how == "socket")
        replace(fd, socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    else
        return "bad line: " + line;
    return std::to_string(port) + " " + std::to_string(fd) + " " + target(fd);
}

void serve(const std::string& pipe)
{
    const std::string done = pipe + ".done";
    for (;;) {
        const int in = open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return;
        std::string pending;
        char buffer[256];
        ssize_t n;
        while ((n = read(in, buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string answer = carryOut(pending.substr(0, end)) + "\n";
                const int out = open(done.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                if (out >= 0) {
                    (void)!write(out, answer.data(), answer.size());
                    close(out);
                }
            }
        }
        close(in);
    }
}

__attribute__((constructor)) void start()
{
    const char* pipe = getenv("QUMO_TEST_LISTENER_CUT");
    if (pipe == nullptr || *pipe == '\0')
        return;
    std::thread(serve, std::string(pipe)).detach();
}

}  // namespace

extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags)
{
    using Accept = int (*)(int, sockaddr*, socklen_t*, int);
    static const Accept next = reinterpret_cast<Accept>(dlsym(RTLD_NEXT, "accept4"));
    const int port = starved.load();
    if (port != 0 && portOf(fd) == port) {
        errno = EMFILE;
        return -1;
    }
    return next(fd, address, length, flags);
}
