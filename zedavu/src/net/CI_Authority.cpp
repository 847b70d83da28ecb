// CI_Authority: creation of the standard authority and its set-up from
// handed-over descriptors.
#include "CI_Authority.h"

#include <cerrno>
#include <cstdio>
#include <pthread.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Mutex.h"
#include "NX_Errors.h"
#include "dv_si_init.h"

namespace {

pthread_once_t stdOnce = PTHREAD_ONCE_INIT;
CI_Authority* stdAuthority = nullptr;
// A fatal-level copy of what made creating the standard authority fail.
CI_ExFatal* stdFailure = nullptr;

char const DEFAULT_IDENTIFY_LABEL[] = "dv_service/identify";
char const DEFAULT_AUTHENTICATE_LABEL[] = "dv_service/authenticate";

// Field separator of the authority protocol.
char const SEPARATOR = '\x03';
size_t const PACKET_SIZE = 512;

std::FILE* openStream(int fd, char const* mode)
{
    std::FILE* f = fdopen(fd, mode);
    if (f == nullptr)
        CI_ExError(CI_LOCATION, errno).throwThis();
    return f;
}

}  // namespace

CI_Authority::OneAuth::OneAuth() : pipe(), progname()
{
    pipe.f = nullptr;
    pipe.fout = nullptr;
    pipe.pid = -1;
}

CI_Authority::CI_Authority()
    : separator(&SEPARATOR, 1), okLogLevel(0), pipesize(PACKET_SIZE), inited(0)
{
}

CI_Authority::~CI_Authority() noexcept(false)
{
    if (stdAuthority == this)
        stdAuthority = nullptr;
}

void CI_Authority::makeStd()
{
    try {
        stdAuthority = new CI_Authority();
    } catch (CI_Exception const& e) {
        stdFailure = new CI_ExFatal(e);
    }
}

CI_Authority* CI_Authority::std(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                                char* aprog)
{
    pthread_once(&stdOnce, &CI_Authority::makeStd);
    if (stdFailure != nullptr) {
        CI_ExFatal failure(*stdFailure);
        delete stdFailure;
        stdFailure = nullptr;
        failure.throwThis();
    }
    if (stdAuthority == nullptr)
        CI_ExError(CI_EOBJECTDELETED, "CI_Authority::std").throwThis();
    stdAuthority->Initialize(ifd_in, ifd_out, iprog, ofd_in, ofd_out, aprog);
    return stdAuthority;
}

long CI_Authority::serviceStart(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                                char* aprog)
{
    std(ifd_in, ifd_out, iprog, ofd_in, ofd_out, aprog);
    return 0;
}

void CI_Authority::Initialize(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                              char* aprog)
{
    CI_Locked_ guard(*this);
    if (inited)
        return;
    if (ifd_in == -1) {
        ifd_in = ofd_in;
        ifd_out = ofd_out;
        iprog = aprog;
    }
    if (ofd_in == -1) {
        ofd_in = ifd_in;
        ofd_out = ifd_out;
        aprog = iprog;
    }
    if (ifd_in == -1 || ifd_out == -1 || ofd_in == -1 || ofd_out == -1)
        CI_ExError(EINVAL).throwThis();

    OneAuth ident, validate;
    ident.pipe.f = openStream(ifd_in, "r");
    ident.pipe.fout = openStream(ifd_out, "w");
    ident.progname = (iprog != nullptr && iprog[0] != '\0') ? iprog : DEFAULT_IDENTIFY_LABEL;
    validate.pipe.f = openStream(ofd_in, "r");
    validate.pipe.fout = openStream(ofd_out, "w");
    validate.progname = (aprog != nullptr && aprog[0] != '\0') ? aprog : DEFAULT_AUTHENTICATE_LABEL;

    identAuth = ident;
    validateAuth = validate;
    okLogLevel = dv_si_option_value("DV_OKLOGIN_LOGLEVEL") != 0;
    inited = 1;
}
