// ci_init, the class library's component start, its three platform hooks,
// and the installed suite versions.
#include "CI_Init.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>

#include <fstream>
#include <new>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_Exception.h"
#include "CI_FileSearch.h"
#include "CI_Filespec.h"
#include "CI_Flow_U.h"
#include "CI_Initializer.h"
#include "CI_Library.h"
#include "CI_String.h"
#include "CI_Thread.h"
#include "NX_Errors.h"
#include "dv_si_init.h"
#include "dv_si_module.h"
#include "dv_si_version.h"

namespace {

void registerInitializer()
{
    dv__set_ci_initializer(&ci_init);
}

CI_Initializer ciInitRegistrar(&registerInitializer);

// The platform keeps only a pointer to the published text: the text is
// published again whenever its storage changes, and withdrawn before it is
// destroyed at exit.
class SuiteVersions {
public:
    SuiteVersions() {}
    SuiteVersions(SuiteVersions const&) = delete;
    SuiteVersions& operator=(SuiteVersions const&) = delete;
    ~SuiteVersions()
    {
        if (_published)
            dv_si_set_suite_versions("");
    }

    CI_String const& text() const { return _text; }

    void append(char const* more, size_t len = CI_String::NPOS)
    {
        CI_String next(_text);
        next += CI_String(more, len);
        replace(next);
    }
    void append(CI_String const& more)
    {
        CI_String next(_text);
        next += more;
        replace(next);
    }
    void scrub()
    {
        CI_String next(_text);
        for (size_t i = 0; i < next.length(); ++i) {
            char c = next.unsafeAt(i);
            if (c != '\n' && !isprint(static_cast<unsigned char>(c)))
                next[i] = ' ';
        }
        replace(next);
    }
    void publish()
    {
        _published = true;
        dv_si_set_suite_versions(_text.data());
    }

private:
    // The new text is published before the old storage can go.
    void replace(CI_String const& next)
    {
        if (_published)
            dv_si_set_suite_versions(next.data());
        _text = next;
    }

    CI_String _text;
    bool _published = false;
};

SuiteVersions suite_versions;

dv_err_t auth_init(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out, char* aprog)
{
    return static_cast<dv_err_t>(
        CI_Authority::serviceStart(ifd_in, ifd_out, iprog, ofd_in, ofd_out, aprog));
}

void excdump_init()
{
    CI_Exception_::dumpExceptionLog();
}

void dumpLocks()
{
    CI_Thread::dumpLocks();
}

// Loads every "libver_*.so" of the site tree's lib directory. A library that
// cannot be loaded is logged and skipped.
void load_version_libraries()
{
    char* libname = nullptr;
    if (dv_si_base_to_library_name("ver_*", &libname) != 0)
        return;
    CI_String name(libname);
    free(libname);

    CI_Filespec fs(CI_String("$DV_SITEMOD"), CI_String("lib"), name, CI_Filespec::EXECUTE, 1);
    CI_FilespecIterator it(fs, 1);
    CI_String match;
    while (it.next(match)) {
        char* base = nullptr;
        if (si_library_name_to_base(match.data(), &base) != 0)
            continue;
        CI_String b(base);
        free(base);
        try {
            CI_Library::load(b);
        } catch (CI_Exception& e) {
            e.log(CI_Exception_::QUIET_Level);
        }
    }
}

// The first line of every installed version file, each with a newline.
void read_version_files()
{
    CI_Filespec fs(CI_String("$DV_FIXED/setup/info/version_*"), CI_Filespec::READ, 0);
    CI_FilespecIterator it(fs);
    CI_String path;
    std::ifstream in;
    while (it.next(path)) {
        in.open(path.data());
        if (!in.is_open()) {
            in.clear();
            continue;
        }
        CI_String line;
        getline(in, line, '\n');
        suite_versions.append(line);
        suite_versions.append("\n", 1);
        in.close();
        in.clear();
    }
}

void init_suite_versions()
{
    load_version_libraries();
    read_version_files();
    suite_versions.scrub();
    suite_versions.publish();
}

}  // namespace

extern "C" int ci_init(void)
{
    // Called from the platform's C code: nothing may be thrown out of here.
    try {
        dv_err_t rc = CI_BlackString_U::initialize_();
        if (rc != 0)
            return rc;
        dv__set_ci_auth_initializer(&auth_init);
        dv__set_ci_excdump_initializer(&excdump_init);
        dv__set_ci_dumpLocks(&dumpLocks);
        rc = CI_Flow_U::initialize_();
        if (rc != 0)
            return rc;
        init_suite_versions();
        return 0;
    } catch (CI_Exception& e) {
        e.log(CI_Exception_::QUIET_Level);
        return e.getCode() != 0 ? e.getCode() : EINVAL;
    } catch (std::bad_alloc const&) {
        CI_ExFatal(ENOMEM).log(CI_Exception_::QUIET_Level);
        return ENOMEM;
    } catch (...) {
        CI_ExFatal(EINVAL).log(CI_Exception_::QUIET_Level);
        return EINVAL;
    }
}

void CI_addSuiteVersion(const char* version)
{
    if (version == nullptr)
        return;
    suite_versions.append(version);
}

CI_String const& CI_suiteVersions()
{
    return suite_versions.text();
}
