// An authority program for the tests, speaking the authority line protocol
// on its standard input and output as a script tells it.
//
//   test_authority SCRIPT RECEIVED
//
// SCRIPT holds one action a line:
//   recv            read one message (packets put together) and append it to
//                   RECEIVED, fields joined by "|", one message a line
//   send TEXT       write TEXT, "|" standing for 0x03, ended by a newline,
//                   cut into packets as the protocol asks
//   raw TEXT        write TEXT as it is ("\n" and "\xNN" escapes), no newline
//   big N C         write N bytes of the character C, no newline
//   sleep MS        wait
//   closeout        close standard output and standard error
//   die             end at once by SIGKILL
// After the script it exits.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string pendingInput;

void writeAll(std::string const& s)
{
    size_t at = 0;
    while (at < s.size()) {
        ssize_t n = ::write(1, s.data() + at, s.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

// One line of input with its newline; false at end of input.
bool readLine(std::string& line)
{
    for (;;) {
        size_t nl = pendingInput.find('\n');
        if (nl != std::string::npos) {
            line = pendingInput.substr(0, nl + 1);
            pendingInput.erase(0, nl + 1);
            return true;
        }
        char buf[4096];
        ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        pendingInput.append(buf, static_cast<size_t>(n));
    }
}

bool readMessage(std::string& message)
{
    message.clear();
    std::string line;
    while (readLine(line)) {
        if (line[0] == '+') {
            message += line.substr(1, line.size() - 2);
        } else if (line[0] == '-') {
            message += line.substr(1);
            return true;
        } else {
            message += line;
            return true;
        }
    }
    return false;
}

std::string unescape(std::string const& t)
{
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (t[i] == '\\' && i + 3 < t.size() && t[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(t.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += t[i];
        }
    }
    return out;
}

void sendMessage(std::string const& text)
{
    std::string m = unescape(text);
    for (char& c : m) {
        if (c == '|')
            c = '\x03';
    }
    m += '\n';
    if (m.size() <= 512) {
        writeAll(m);
        return;
    }
    size_t at = 0;
    while (m.size() - at >= 512) {
        writeAll("+" + m.substr(at, 510) + "\n");
        at += 510;
    }
    writeAll("-" + m.substr(at));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: test_authority SCRIPT RECEIVED\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::ifstream script(argv[1]);
    std::string line;
    while (std::getline(script, line)) {
        std::string verb = line.substr(0, line.find(' '));
        std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
        if (verb == "recv") {
            std::string m;
            if (!readMessage(m))
                break;
            for (char& c : m) {
                if (c == '\x03')
                    c = '|';
            }
            std::ofstream received(argv[2], std::ios::app);
            received << m;
        } else if (verb == "send") {
            sendMessage(arg);
        } else if (verb == "raw") {
            writeAll(unescape(arg));
        } else if (verb == "big") {
            size_t n = std::stoul(arg.substr(0, arg.find(' ')));
            writeAll(std::string(n, arg.back()));
        } else if (verb == "sleep") {
            usleep(static_cast<useconds_t>(std::stoi(arg)) * 1000);
        } else if (verb == "closeout") {
            close(1);
            close(2);
        } else if (verb == "die") {
            raise(SIGKILL);
        }
    }
    return 0;
}
