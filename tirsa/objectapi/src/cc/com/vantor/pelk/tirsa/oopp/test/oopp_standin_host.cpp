// A stand-in for the provider host, for the controller's tests. It runs in
// the working directory the controller gives it and takes its behaviour
// from there, so that nothing of the test reaches it through its arguments
// or environment:
//   modes    one behaviour per line, for the first, second, ... start (the
//            last line for every later one; "obey" without the file)
//   starts   one line per start, appended (its pid): which start this is
//   record.N what start N saw: its arguments, its directory, the first line
//            of its standard input; written once that line is read
//   end.N    how start N ended when it ended by itself ("ack" or "eof")
// Behaviours:
//   obey       read the first line, then stop on the byte 0x06 or at end of
//              file, exit 0
//   ignore     read the first line, then wait for a signal, ignoring input
//   stubborn   as ignore, but ignoring SIGTERM, with a child that does too
//   exit       exit 3 at once, reading nothing
//   sleep:MS   read the first line, sleep MS milliseconds, exit 0
//   hold       lock QUMO_oopp.lock with its pid in it, as a host does, then
//              read the first line and wait for a signal
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Whole, or not at all, for a reader that polls for the file.
void writeFile(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ::rename(part.c_str(), path.c_str());
}

std::string firstLine()
{
    std::string line;
    char c;
    while (::read(0, &c, 1) == 1) {
        line += c;
        if (c == '\n')
            break;
    }
    return line;
}

void sleepMs(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0) {
    }
}

[[noreturn]] void waitForSignal()
{
    for (;;)
        ::pause();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> modes = readLines("modes");
    const std::size_t index = readLines("starts").size();
    {
        std::ofstream starts("starts", std::ios::app);
        starts << ::getpid() << "\n";
    }
    std::string mode = "obey";
    if (!modes.empty())
        mode = index < modes.size() ? modes[index] : modes.back();
    const std::string n = std::to_string(index);

    if (mode == "exit")
        return 3;
    if (mode == "hold") {
        const int lock = ::open("QUMO_oopp.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
            return 4;
        const std::string id = std::to_string(::getpid()) + "\n";
        if (::ftruncate(lock, 0) != 0 || ::write(lock, id.data(), id.size()) != static_cast<ssize_t>(id.size()))
            return 4;
    }

    std::ostringstream record;
    if (mode == "stubborn") {
        ::signal(SIGTERM, SIG_IGN);
        const pid_t child = ::fork();
        if (child == 0)
            waitForSignal();
        record << "child=" << child << "\n";
    }
    record << "argc=" << argc << "\n";
    for (int i = 0; i < argc; ++i)
        record << "argv[" << i << "]=" << argv[i] << "\n";
    char cwd[4096];
    record << "cwd=" << (::getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?") << "\n";
    record << "stdin=" << firstLine();
    writeFile("record." + n, record.str());

    if (mode == "obey") {
        char c;
        ssize_t got;
        while ((got = ::read(0, &c, 1)) == 1 && c != 0x06) {
        }
        writeFile("end." + n, got == 1 ? "ack" : "eof");
        return 0;
    }
    if (mode.compare(0, 6, "sleep:") == 0) {
        sleepMs(std::atol(mode.c_str() + 6));
        return 0;
    }
    waitForSignal();
}
