// Start-up of the named-pipe component: the PIPE table and the choice of the
// pipe directory.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_pipe.h"
#include "dv_si_syslog.h"
#include "pipe/si_pipe_internal.h"

namespace {

const char kTmpDir[] = "/tmp/";
// Longest line of the bad-directory message, terminator included.
constexpr size_t kBadDirLine = 500;

// Heap copy; replaced only by a new start of the component.
char *pipeNamePrefix = nullptr;

dv_err_t set_prefix(const std::string &dir)
{
    char *copy = strdup(dir.c_str());
    if (copy == nullptr)
        return ENOMEM;
    char *old = pipeNamePrefix;
    pipeNamePrefix = copy;
    free(old);
    return 0;
}

std::string facility(dv_err_t err)
{
    if (DV_ERR_BASE(err) == 0)
        return "<SYS>";
    char name[DV_ERR_TABLE_NAME_LEN];
    return dv_si_error_table_name(err, name);
}

void log_unset(int level)
{
    dv_si_syslog(level, "%s-%s-%s\n", facility(PIPE_ENOENVPIPEDIR).c_str(), "E",
                 dv_si_strerror(PIPE_ENOENVPIPEDIR));
}

// "PIPE-E-<text>(<dir>)" and then the reason on a line of its own; the
// directory is logged as data, never as a format.
void log_bad_dir(int level, const std::string &dir, dv_err_t reason)
{
    char line[kBadDirLine];
    int n = snprintf(line, sizeof line, "%s-%s-%s\n", facility(PIPE_EPIPEBADDIR).c_str(),
                     "E", dv_si_strerror(PIPE_EPIPEBADDIR));
    if (n > 0 && static_cast<size_t>(n) < sizeof line && line[n - 1] == '\n') {
        size_t keep = static_cast<size_t>(n) - 1;
        if (keep + dir.size() + 2 < sizeof line)
            snprintf(line + keep, sizeof line - keep, "(%s)", dir.c_str());
    }
    dv_si_syslog(level, "%s", line);
    dv_si_syslog(level, " %s-%s\n", facility(reason).c_str(), dv_si_strerror(reason));
}

dv_err_t examine_dir(const std::string &dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

dv_err_t choose_pipe_dir()
{
    bool need = dv_si_option_value("DV_NEED_PIPEDIR") != 0;
    int level = need ? SI_LOG_ERR : SI_LOG_INFO;
    const char *env = getenv("DV_PIPEDIR");
    std::string candidate = env != nullptr ? env : "";
    for (;;) {
        if (candidate.empty()) {
            log_unset(level);
            candidate = kTmpDir;
        }
        if (candidate.size() > 1 && candidate.back() != '/')
            candidate += '/';
        dv_err_t err = set_prefix(candidate);
        if (err != 0)
            return err;
        err = examine_dir(candidate);
        if (err == 0)
            return 0;
        if (candidate == kTmpDir)
            return need ? err : 0;
        log_bad_dir(level, candidate, err);
        candidate.clear();
    }
}

}  // namespace

extern "C" {

const char *si_pipe_name_prefix(void)
{
    return pipeNamePrefix != nullptr ? pipeNamePrefix : kTmpDir;
}

dv_err_t dv_si_pipe_component_init(void)
{
    // Registration failures are logged where they happen.
    (void)_dv_PIPE_error_table_init();
    return choose_pipe_dir();
}

}  // extern "C"
