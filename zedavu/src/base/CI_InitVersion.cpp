// The class library's version record: added to the platform's version list
// when the library is loaded, removed when it is unloaded.
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "dv_si_init.h"
#include "dv_si_time.h"
#include "dv_si_version.h"

// Release values; a release build passes its own.
#ifndef CI_ZEDAVU_BUILDNUM
#define CI_ZEDAVU_BUILDNUM 1
#endif
#ifndef CI_ZEDAVU_VERSION_TEXT
#define CI_ZEDAVU_VERSION_TEXT ""
#endif
#ifndef CI_ZEDAVU_VENDOR
#define CI_ZEDAVU_VENDOR "Qumo"
#endif
#ifndef CI_ZEDAVU_COPYRIGHT
#define CI_ZEDAVU_COPYRIGHT "Copyright (c) Qumo contributors"
#endif
#ifndef CI_ZEDAVU_HOMEURL
#define CI_ZEDAVU_HOMEURL "https://qumo.invalid/"
#endif
// The build time, seconds since the epoch (UTC).
#ifndef CI_ZEDAVU_BUILD_TIME
#define CI_ZEDAVU_BUILD_TIME 1704067200L
#endif

namespace {

const char kComponent[] = "libdv_zedavu.so";
// Written with escapes so that no trigraph is read.
const char kUnknownDate[] = "?\?-?\?\?-?\?\?\? ?\?:?\?";

dv_version_info_t* my_version = nullptr;

char* copyText(const char* s)
{
    char* p = strdup(s);
    return p != nullptr ? p : const_cast<char*>("");
}

// The build time as "%d-%b-%Y %X" in the C locale.
std::string buildDate()
{
    char buf[100];
    struct tm tm;
    size_t n = 0;
    if (dv_si_gmtime(static_cast<time_t>(CI_ZEDAVU_BUILD_TIME), &tm) == 0) {
        dv_si_lock_locale();
        const char* current = setlocale(LC_ALL, nullptr);
        std::string saved = current != nullptr ? current : "C";
        setlocale(LC_ALL, "C");
        n = strftime(buf, sizeof buf, "%d-%b-%Y %X", &tm);
        setlocale(LC_ALL, saved.c_str());
        dv_si_unlock_locale();
    }
    return n != 0 ? std::string(buf, n) : std::string(kUnknownDate);
}

void doInit()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    dv_version_info_t* v = new dv_version_info_t();
    std::string date = buildDate();
    v->major_version = -1;
    v->minor_version = -1;
    v->patch_version = -1;
    v->buildnum = CI_ZEDAVU_BUILDNUM;
    v->component = copyText(kComponent);
    v->version = CI_ZEDAVU_VERSION_TEXT;
    v->builddate = copyText(date.c_str());
    v->vendor = CI_ZEDAVU_VENDOR;
    v->copyright = CI_ZEDAVU_COPYRIGHT;
    v->homeurl = CI_ZEDAVU_HOMEURL;
    v->BV = "D";
    v->comment = "";
    std::string sccs = std::string("@(#)+") + kComponent + " (" +
                       std::to_string(CI_ZEDAVU_BUILDNUM) + ") " + date + " UTC\n";
    v->sccs = copyText(sccs.c_str());
    v->next = nullptr;
    my_version = v;

    if (dv_si_option_value("DV_LOG_LOADED_VERSIONS") != 0) {
        char line[500];
        if (dv_si_format_version(v, 1, line, sizeof line - 1) != nullptr) {
            size_t len = strlen(line);
            line[len] = '\n';
            ssize_t rc = write(2, line, len + 1);
            (void)rc;
        }
    }
    dv_si_add_version_info(v);
}

void undoInit()
{
    dv_si_remove_version_info(my_version);
}

// Runs the initialise function at construction and the undo function at
// destruction.
class DV_Version_Init_ {
public:
    DV_Version_Init_(void (*initFn)(), void (*undoFn)()) : _undo(undoFn) { initFn(); }
    DV_Version_Init_(DV_Version_Init_ const&) = delete;
    DV_Version_Init_& operator=(DV_Version_Init_ const&) = delete;
    ~DV_Version_Init_() { _undo(); }

private:
    void (*_undo)();
};

DV_Version_Init_ init(&doInit, &undoInit);

}  // namespace
