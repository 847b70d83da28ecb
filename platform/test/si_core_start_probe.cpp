// Runs one start-up scenario in a fresh process (the environment it starts
// with is the point) and prints what it saw, one "key=value" a line.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_syslog.h"

namespace {

void print_var(const char *name)
{
    const char *v = getenv(name);
    printf("%s=%s%s\n", name, v != nullptr ? "[" : "unset", v != nullptr ? v : "");
    if (v != nullptr)
        printf("%s.end=]\n", name);
}

int env_scenario()
{
    print_var("LD_PRELOAD");
    print_var("DV_LIB_PRELOAD");
    printf("home=[%s]\n", dv_si_gethome());
    printf("pid_ok=%d\n", dv_si_getpid() == getpid() ? 1 : 0);
    return 0;
}

int flags_scenario(int argc, char **argv)
{
    for (int i = 2; i < argc; ++i) {
        dv_err_t n = (dv_err_t)strtol(argv[i], nullptr, 0);
        dv_err_flags_t f = 99;
        dv_si_get_error_info(n, nullptr, nullptr, nullptr, &f);
        printf("%s=%u\n", argv[i], (unsigned)f);
    }
    return 0;
}

int init_scenario()
{
    dv_err_t first = dv_si_init();
    dv_err_t second = dv_si_init();
    printf("init=%d\nagain=%d\n", (int)first, (int)second);
    return 0;
}

// The daemon reports through the file named on the command line, since its
// standard descriptors are gone.
int daemonize_scenario(const char *out)
{
    pid_t before = getpid();
    pid_t session = getsid(0);
    dv_err_t err = dv_si_daemonize();
    if (err != 0) {
        printf("daemonize=%d\n", (int)err);
        return 1;
    }
    char tmp[PATH_MAX];
    snprintf(tmp, sizeof tmp, "%s.tmp", out);
    FILE *f = fopen(tmp, "w");
    if (f == nullptr)
        _exit(2);
    fprintf(f, "new_pid=%d\n", getpid() != before ? 1 : 0);
    fprintf(f, "new_session=%d\n", getsid(0) != session ? 1 : 0);
    fprintf(f, "session_leader=%d\n", getsid(0) == getpid() ? 1 : 0);
    fprintf(f, "group_leader=%d\n", getpgrp() == getpid() ? 1 : 0);
    for (int fd = 0; fd < 3; ++fd) {
        char link[64], target[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, target, sizeof target - 1);
        target[n < 0 ? 0 : n] = '\0';
        int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        fprintf(f, "fd%d=%s %s\n", fd, target,
                mode == O_RDONLY ? "r" : mode == O_WRONLY ? "w" : "rw");
    }
    fclose(f);
    rename(tmp, out);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (strcmp(argv[1], "env") == 0)
        return env_scenario();
    if (strcmp(argv[1], "flags") == 0)
        return flags_scenario(argc, argv);
    if (strcmp(argv[1], "init") == 0)
        return init_scenario();
    if (strcmp(argv[1], "daemonize") == 0 && argc == 3)
        return daemonize_scenario(argv[2]);
    return 2;
}
