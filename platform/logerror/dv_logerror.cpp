// dv_logerror: writes stack traces of the process that started it.
//
// A process of the platform starts the tool once with pipes to its standard
// input and output and hands it one descriptor (an unlinked temporary file).
// On request ("stacktrace <pid>" or "javastacktrace <jdk> <pid>") the tool
// runs gdb or jstack on that process with their output on the descriptor,
// then answers "endstacktrace". Its own diagnostics go to standard output as
// "dv_logerror: " lines before the marker.
//
// Deliberately not built on the portability layer: it must work while the
// layer of the requesting process is failing.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

constexpr size_t kPathSize = 4144;
constexpr size_t kLineSize = 4136;
// Longest DV_HOME, directory and file name (together) that fit a path with
// and without "/local".
constexpr size_t kLocalMax = 4129;
constexpr size_t kPlainMax = 4135;
constexpr char kPrefix[] = "dv_logerror: ";
constexpr char kDetailIndent[] = "             ";
constexpr char kEndMarker[] = "endstacktrace\n";

// The first start-up problem, reported at the first command.
std::string deferred;
int trace_fd = -1;
int saved_stderr = -1;
char gdb_path[kPathSize];
char gdb_script[kPathSize];

void defer(const std::string &message)
{
    if (deferred.empty())
        deferred = message;
}

bool parse_fd(const char *text, int *fd)
{
    char *end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 0x7fffffff)
        return false;
    *fd = static_cast<int>(value);
    return true;
}

bool try_path(char *out, int mode, const char *a, const char *b, const char *c,
              const char *d)
{
    snprintf(out, kPathSize, "%s%s%s%s", a, b, c, d);
    return access(out, mode) == 0;
}

// Finds file in dir under DV_HOME ("/local" first), then under DV_DEF.
bool locate(const char *file, const char *dir, int mode, char *out)
{
    const char *home = getenv("DV_HOME");
    size_t tail = strlen(dir) + strlen(file);
    size_t home_len = strlen(home);
    if (home_len + tail <= kLocalMax && try_path(out, mode, home, "/local", dir, file))
        return true;
    if (home_len + tail > kPlainMax) {
        defer(std::string("DV_HOME too large ") + home);
        return false;
    }
    if (try_path(out, mode, home, "", dir, file))
        return true;

    const char *def = getenv("DV_DEF");
    if (def == nullptr || def[0] == '\0')
        return false;
    size_t def_len = strlen(def);
    if (def_len + tail <= kLocalMax && try_path(out, mode, def, "/local/", dir, file))
        return true;
    return def_len + tail <= kPlainMax && try_path(out, mode, def, "", dir, file);
}

void start_up(int argc, char **argv)
{
    if (argc < 2)
        defer("expected stderr file descriptor as argument");
    else if (!parse_fd(argv[1], &trace_fd))
        defer(std::string("arg=") + argv[1] + " expected a file descriptor value");

    const char *home = getenv("DV_HOME");
    if (deferred.empty() && (home == nullptr || home[0] == '\0'))
        defer("DV_HOME not set; must be called from DORVIK");
    if (deferred.empty() && !locate("/gdb", "/bin", X_OK, gdb_path))
        defer("unable to locate /gdb");
    if (deferred.empty() && !locate("/stacktrace.gdb", "/bin", R_OK, gdb_script))
        defer("unable to locate stacktrace.gdb");
    if (deferred.empty()) {
        do {
            saved_stderr = dup(2);
        } while (saved_stderr < 0 && errno == EINTR);
        if (saved_stderr < 0)
            defer(std::string("unable to dup(2): ") + strerror(errno));
    }
    if (deferred.empty() && setvbuf(stdout, nullptr, _IOLBF, 0) != 0)
        defer("Setvbuf error");
}

void end_reply()
{
    fputs(kEndMarker, stdout);
    fflush(stdout);
}

void reply_error(const char *message, const char *detail)
{
    printf("%s%s\n", kPrefix, message);
    printf("%s%.200s\n", kDetailIndent, detail);
    end_reply();
}

void redirect(int from, int to)
{
    while (dup2(from, to) < 0 && errno == EINTR) {
    }
}

// Runs program with its output on the trace descriptor and waits for it.
// When the program cannot start, the child answers on the tool's standard
// error instead, since its own output already points at the trace file.
void run_tracer(const char *program, char *const args[], const char *missing,
                const char *no_fork, const char *no_exec)
{
    if (access(program, X_OK) != 0) {
        reply_error(missing, strerror(errno));
        return;
    }
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) {
        reply_error(no_fork, strerror(errno));
        return;
    }
    if (pid == 0) {
        redirect(trace_fd, 2);
        redirect(trace_fd, 1);
        execv(program, args);
        int err = errno;
        redirect(saved_stderr, 1);
        redirect(saved_stderr, 2);
        char text[512];
        int len = snprintf(text, sizeof text, "%s%s\n%s%.200s\n%s", kPrefix, no_exec,
                           kDetailIndent, strerror(err), kEndMarker);
        if (len > 0 && write(1, text, static_cast<size_t>(len)) < 0)
            err = errno;
        _exit(err);
    }
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end_reply();
}

void stacktrace(const char *arg)
{
    char pid_text[32];
    snprintf(pid_text, sizeof pid_text, "%d", atoi(arg));
    char exe[128];
    snprintf(exe, sizeof exe, "/proc/%s/exe", pid_text);
    char batch[] = "-batch", no_init[] = "-n", script[] = "-x";
    char *const args[] = {gdb_path, exe, pid_text, batch, no_init, script, gdb_script, nullptr};
    run_tracer(gdb_path, args, "/gdb not present or not executable", "Unable to fork for pstack",
               "Unable to execute /gdb");
}

// "javastacktrace <jdk> <pid>"; false when either part is missing.
bool javastacktrace(const char *arg)
{
    size_t word = strcspn(arg, " \t\n");
    if (word == 0 || arg[word] != ' ' || arg[word + 1] == '\0' || arg[word + 1] == '\n')
        return false;
    std::string jstack = std::string(arg, word) + "/bin/jstack";
    char pid_text[32];
    snprintf(pid_text, sizeof pid_text, "%d", atoi(arg + word + 1));
    char name[] = "jstack", mixed[] = "-m";
    char *const args[] = {name, mixed, pid_text, nullptr};
    run_tracer(jstack.c_str(), args, "jstack not present or not executable",
               "Unable to fork for jstack", "Unable to execute jstack");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        printf("This program is not intended for interactive use.\n");
        return 2;
    }
    start_up(argc, argv);

    char line[kLineSize];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        if (!deferred.empty()) {
            printf("%s%s\n", kPrefix, deferred.c_str());
            return 2;
        }
        if (strncmp(line, "stacktrace ", 11) == 0)
            stacktrace(line + 11);
        else if (strncmp(line, "javastacktrace ", 15) != 0 || !javastacktrace(line + 15))
            reply_error("Unknown command received", line);
    }
    return 1;
}
