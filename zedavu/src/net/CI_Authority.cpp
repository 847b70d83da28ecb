// CI_Authority: the standard authority, its programs and the pipes to them.
#include "CI_Authority.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "CI_BlackString_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_HeldSigpipe.h"
#include "CI_Mutex.h"
#include "CI_RedString_U.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "dv_si_init.h"
#include "dv_si_option.h"
#include "net/CI_AuthorityProtocol.h"
#include "net/CI_SiteConstants.h"

namespace Proto = CI_AuthorityProtocol;

CI_String const CI_Authority::SECURE_APPLICATION(CI_SiteConstants::SECURE_APPLICATION,
                                                 CI_SiteConstants::SECURE_APPLICATION_LENGTH);
CI_String const CI_Authority::AUTO_APPLICATION(CI_SiteConstants::AUTO_APPLICATION,
                                               CI_SiteConstants::AUTO_APPLICATION_LENGTH);
CI_String const CI_Authority::SNMPV3_APPLICATION(CI_SiteConstants::SNMPV3_APPLICATION,
                                                 CI_SiteConstants::SNMPV3_APPLICATION_LENGTH);

namespace {

pthread_once_t stdOnce = PTHREAD_ONCE_INIT;
CI_Authority* stdAuthority = nullptr;
// A fatal-level copy of what made creating the standard authority fail; it
// is thrown again by every later call.
CI_ExFatal* stdFailure = nullptr;

char const DEFAULT_IDENTIFY_LABEL[] = "dv_service/identify";
char const DEFAULT_AUTHENTICATE_LABEL[] = "dv_service/authenticate";
char const SEARCH_DIR[] = "bin/system";

char const SEPARATOR = Proto::SEPARATOR;

// The texts a protocol message begins with; anything else before the first
// of them is a program's start-up noise.
char const* const kRecognised[] = {"authenticate", "credentials", "prompt?",
                                   "log",          "feature",     "platform: V"};

::std::FILE* openStream(int fd, char const* mode)
{
    ::std::FILE* f = fdopen(fd, mode);
    if (f == nullptr)
        CI_ExError(CI_LOCATION, errno).throwThis();
    return f;
}

CI_String siteForMessages()
{
    char const* site = ::std::getenv("DV_SITEMOD");
    return CI_String(site != nullptr && site[0] != '\0' ? site : "DV_SITEMOD");
}

bool recognised(CI_String const& message)
{
    for (char const* r : kRecognised) {
        size_t n = ::std::strlen(r);
        if (message.length() >= n && ::std::memcmp(message.data(), r, n) == 0)
            return true;
    }
    return false;
}

// Writing to a program that has gone must not kill the process.
typedef CI_HeldSigpipe HeldSigpipe;

int inputOf(CI_Authority::OneAuth const& a)
{
    return a.pipe.f != nullptr ? fileno(a.pipe.f) : -1;
}

int outputOf(CI_Authority::OneAuth const& a)
{
    return a.pipe.fout != nullptr ? fileno(a.pipe.fout) : -1;
}

}  // namespace

CI_Authority::OneAuth::OneAuth() : pipe(), progname(), reader(new Proto::Reader())
{
    pipe.f = nullptr;
    pipe.fout = nullptr;
    pipe.pid = -1;
}

CI_Authority::CI_Authority()
    : separator(&SEPARATOR, 1), okLogLevel(0), pipesize(Proto::PACKET), inited(0),
      validate_encrypted_password(UNKNOWN), authority_sends_encrypted(UNKNOWN),
      SecureApplication(SECURE_APPLICATION), AutoContext(AUTO_APPLICATION),
      startupNoiseSuppression(1)
{
    try {
        SecureApplication.update(SECURE_APPLICATION);
        AutoContext.update(AUTO_APPLICATION);
    } catch (CI_Exception const& e) {
        throwFromConstructor(e);
    }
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

CI_Authority* CI_Authority::std()
{
    pthread_once(&stdOnce, &CI_Authority::makeStd);
    if (stdFailure != nullptr)
        CI_ExFatal(*stdFailure).throwThis();
    if (stdAuthority == nullptr)
        CI_ExError(CI_EOBJECTDELETED, "CI_Authority::std").throwThis();
    stdAuthority->Initialize();
    return stdAuthority;
}

CI_Authority* CI_Authority::std(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                                char* aprog)
{
    pthread_once(&stdOnce, &CI_Authority::makeStd);
    if (stdFailure != nullptr)
        CI_ExFatal(*stdFailure).throwThis();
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

dv_err_t CI_Authority::getErrorCode(CI_String const& text)
{
    return Proto::errorCode(text);
}

// ---------------------------------------------------------------------------
// Setting up

CI_Authority::OneAuth CI_Authority::startProgram(CI_String const& command)
{
    CI_String program, arguments;
    Proto::splitCommand(command, program, arguments);
    bool absolute = CI_Filespec::isAbsolutePath(program);
    CI_String found;
    try {
        if (absolute) {
            found = CI_Filespec(program, CI_Filespec::EXECUTE, 0).filespec();
        } else {
            // Without a site tree the search would fall back to the current
            // directory: a program is never taken from there.
            char const* site = ::std::getenv("DV_SITEMOD");
            if (site == nullptr || site[0] == '\0')
                CI_ExWarning(ENOENT).throwThis();
            found = CI_Filespec(CI_String("$DV_SITEMOD"), CI_String(SEARCH_DIR), program,
                                CI_Filespec::EXECUTE, 0)
                        .filespec();
        }
        if (found.isNull())
            CI_ExWarning(ENOENT).throwThis();
    } catch (CI_ExWarning const&) {
        if (absolute)
            CI_ExFatal(AUTH_NOACCESSPROG, program, CI_String(), CI_String()).throwThis();
        CI_ExFatal(AUTH_NOACCESSPROG, program, siteForMessages(), CI_String(SEARCH_DIR))
            .throwThis();
    } catch (CI_ExError const&) {
        CI_ExFatal(AUTH_EPROGFS, siteForMessages(), CI_String(SEARCH_DIR), program).throwThis();
    }

    CI_String line = found + " " + arguments;
    char** env = nullptr;
    dv_err_t rc = dv_si_env_cloneMyEnv(&env);
    OneAuth auth;
    if (rc == 0) {
        CI_Filespec::cleanEnvironment(&env);
        rc = dv_si_command_open(line.data(), "be", dv_si_current_user_extern, &auth.pipe,
                                const_cast<char const**>(env));
        dv_si_env_delete(env);
    }
    if (rc != 0)
        CI_ExFatal(AUTH_ECMDOPEN, line, CI_String(dv_si_strerror(rc))).throwThis();
    auth.progname = line;
    return auth;
}

void CI_Authority::Initialize()
{
    CI_Locked_ guard(*this);
    if (inited)
        return;
    char const* env = ::std::getenv("DV_AUTHORITY");
    CI_String spec = Proto::expandSpecification(CI_String(env != nullptr ? env : "<STD>"));

    CI_String ident, validate;
    if (!Proto::specificationPart(spec, "IDENTIFY=", ident))
        CI_ExFatal(AUTH_EAUTHSPEC, spec, CI_String("IDENTIFY=")).throwThis();
    if (ident.isNull())
        CI_ExFatal(AUTH_EAUTHSPEC, spec, CI_String("Program name")).throwThis();
    OneAuth identify = startProgram(ident);
    identAuth = identify;

    if (!Proto::specificationPart(spec, "AUTHENTICATE=", validate))
        CI_ExFatal(AUTH_EAUTHSPEC, spec, CI_String("AUTHENTICATE=")).throwThis();
    if (validate.isNull())
        CI_ExFatal(AUTH_EAUTHSPEC, spec, CI_String("Program name")).throwThis();
    validateAuth = validate == ident ? identAuth : startProgram(validate);

    okLogLevel = dv_si_option_value("DV_OKLOGIN_LOGLEVEL") != 0;
    inited = 1;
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

// ---------------------------------------------------------------------------
// The pipes

void CI_Authority::beginExchange(OneAuth& auth)
{
    // Bytes that came while no exchange ran answer nothing of this one.
    auth.reader->reset();
    int fd = inputOf(auth);
    char buf[4096];
    for (int rounds = 0; fd >= 0 && rounds < 1024; ++rounds) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0)
            break;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        auth.reader->discard(buf, static_cast<size_t>(n));
    }
    explicit_bzero(buf, sizeof buf);
    auth.reader->endDiscard();
}

dv_err_t CI_Authority::writeFields(OneAuth& auth, char const* op, Fields const& fields)
{
    CI_String msg = Proto::message(fields);
    ::std::vector<CI_String> packets = Proto::packets(msg);
    CI_RedString_U().moveTo(msg);
    int fd = outputOf(auth);
    dv_err_t err = fd < 0 ? EBADF : 0;
    {
        HeldSigpipe held;
        for (size_t i = 0; err == 0 && i < packets.size(); ++i) {
            char const* p = packets[i].data();
            size_t n = packets[i].length();
            while (n > 0) {
                ssize_t w = ::write(fd, p, n);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    err = w < 0 ? errno : EIO;
                    break;
                }
                p += w;
                n -= static_cast<size_t>(w);
            }
        }
    }
    for (CI_String& p : packets)
        CI_RedString_U().moveTo(p);
    if (err != 0)
        CI_ExError(AUTH_EWRITESTREAM, CI_String(op), auth.progname, CI_String(dv_si_strerror(err)))
            .log(CI_Exception_::QUIET_Level);
    return err;
}

CI_Authority::ReadResult CI_Authority::readFields(OneAuth& auth, char const* op, Fields& fields,
                                                  CI_String& shown)
{
    int fd = inputOf(auth);
    auto source = [fd](char* b, size_t n) -> ssize_t {
        if (fd < 0) {
            errno = EBADF;
            return -1;
        }
        for (;;) {
            ssize_t r = ::read(fd, b, n);
            if (r < 0 && errno == EINTR)
                continue;
            return r;
        }
    };
    for (;;) {
        CI_String msg;
        int err = 0;
        switch (auth.reader->next(source, msg, err)) {
        case Proto::Reader::READ_ERROR:
            CI_ExError(AUTH_EREADSTREAM, CI_String(op), auth.progname,
                       CI_String(dv_si_strerror(err)))
                .log(CI_Exception_::QUIET_Level);
            return READ_FAILED;
        case Proto::Reader::END:
            CI_ExError(AUTH_EREADSTREAM, CI_String(op), auth.progname, CI_String("end of input"))
                .log(CI_Exception_::QUIET_Level);
            return READ_FAILED;
        case Proto::Reader::TOO_LONG:
            fields.clear();
            shown = "(longer than " + CI_fmt(static_cast<unsigned long>(Proto::MAX_MESSAGE)) +
                    " bytes)";
            return READ_INVALID;
        case Proto::Reader::MESSAGE:
            break;
        }
        if (startupNoiseSuppression && !recognised(msg)) {
            CI_RedString_U().moveTo(msg);
            continue;
        }
        startupNoiseSuppression = 0;
        bool valid = Proto::splitFields(msg, fields);
        CI_RedString_U().moveTo(msg);
        shown = Proto::shown(fields);
        return valid ? READ_OK : READ_INVALID;
    }
}

dv_err_t CI_Authority::checkFeature(OneAuth& auth, char const* name, feature& result)
{
    static char const op[] = "checkFeature";
    Fields query = {CI_String("feature?"), CI_String(name)};
    if (writeFields(auth, op, query) != 0)
        return AUTH_STREAMFAILURE;
    Fields reply;
    CI_String shown;
    switch (readFields(auth, op, reply, shown)) {
    case READ_FAILED:
        result = NO;
        return 0;
    case READ_INVALID:
        CI_ExError(AUTH_EBADMESSAGE, CI_String(op), shown, auth.progname)
            .log(CI_Exception_::QUIET_Level);
        return AUTH_BADMESSAGE_NAUTH;
    case READ_OK:
        break;
    }
    if (reply[0] != "feature") {
        result = NO;
        return 0;
    }
    if (reply.size() < 3) {
        CI_ExError(AUTH_BADMESSAGELEN, CI_String(op), shown, auth.progname)
            .log(CI_Exception_::QUIET_Level);
        return AUTH_BADMESSAGE_NAUTH;
    }
    result = reply[1] == name && reply[2] == "yes" ? YES : NO;
    return 0;
}

void CI_Authority::logRequest(OneAuth const& auth, char const* op, Fields const& fields,
                              CI_String const& shown)
{
    if (fields.size() < 2) {
        CI_ExError(AUTH_ELOGUNKNOWN, CI_String(op), shown, auth.progname)
            .log(CI_Exception_::QUIET_Level);
        return;
    }
    dv_err_t code = Proto::errorCode(fields[1]);
    if (code == AUTH_INVALIDECODE) {
        CI_ExError(AUTH_INVALIDECODE, fields[1], CI_String(op)).log(CI_Exception_::QUIET_Level);
        CI_ExError(AUTH_ELOGUNKNOWN, CI_String(op), shown, auth.progname)
            .log(CI_Exception_::QUIET_Level);
        return;
    }
    CI_String a[6] = {CI_String::none, CI_String::none, CI_String::none,
                      CI_String::none, CI_String::none, CI_String::none};
    for (size_t i = 2; i < fields.size() && i < 8; ++i) {
        CI_String const& f = fields[i];
        a[i - 2] = f == "$S" ? CI_String(op) : f == "$A" ? auth.progname : f;
    }
    CI_ExError(code, a[0], a[1], a[2], a[3], a[4], a[5]).log(CI_Exception_::QUIET_Level);
}
