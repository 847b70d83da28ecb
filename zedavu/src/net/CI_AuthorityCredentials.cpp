// CI_Authority: getting credentials from the identify authority and having
// the authenticate authority check them.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_ClientAuth.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_Mutex.h"
#include "CI_RedString_U.h"
#include "CI_ServerAuth.h"
#include "CI_fmt.h"
#include "dv_si_error.h"
#include "dv_si_security.h"
#include "net/CI_AuthorityProtocol.h"
#include "net/CI_SiteConstants.h"

namespace Proto = CI_AuthorityProtocol;

namespace {

char const GET[] = "Get_Credentials";
char const VALIDATE[] = "Validate_Credentials";
char const AUTO[] = "<AUTO>";
char const ENCRYPTED_PREFIX[] = "<E-1.0>";
char const CLEAR_PREFIX[] = "<E-0.0>";
constexpr size_t PREFIX_LENGTH = 7;
constexpr size_t ANSWER_SIZE = 80;

bool startsWith(CI_String const& s, char const* p, size_t n)
{
    return s.length() >= n && std::memcmp(s.data(), p, n) == 0;
}

CI_String orElse(CI_String const& s, char const* fallback)
{
    return s.isNull() ? CI_String(fallback) : s;
}

void logError(dv_err_t code)
{
    CI_ExError(code).log(CI_Exception_::QUIET_Level);
}

CI_String autoMarker()
{
    return CI_String(CI_SiteConstants::AUTO_MARKER, CI_SiteConstants::AUTO_MARKER_LENGTH);
}

// A prompt of the error table with "&1" filled in.
CI_String promptText(CI_String const& given, dv_err_t entry, CI_String const& value)
{
    CI_String text = given.isNull() ? CI_String(dv_si_strerror(entry)) : given;
    return text.replaceAll(CI_String("&1"), value);
}

// One answer from the terminal; false when it failed or was cancelled.
bool ask(CI_String const& prompt, bool secret, CI_RedString_U& answer)
{
    char buf[ANSWER_SIZE];
    std::memset(buf, 0, sizeof buf);
    dv_err_t rc = secret ? dv_si_ask4password(prompt.data(), buf, sizeof buf)
                         : dv_si_ask4user(prompt.data(), buf, sizeof buf);
    if (rc == 0)
        answer.moveTo(buf, std::strlen(buf));
    explicit_bzero(buf, sizeof buf);
    return rc == 0;
}

}  // namespace

dv_err_t CI_Authority::answerPrompt(CI_ClientAuth const& request, Fields const& fields)
{
    CI_RedString_U user(fields[2]), password(fields[4]);
    bool cancelled = false;
    if (user.isNull()) {
        CI_String prompt =
            fields[1].isNull() ? promptText(CI_String(), AUTH_EUSERPROMPT, request._target) : fields[1];
        cancelled = !ask(prompt, false, user);
    }
    if (!cancelled && password.isNull())
        cancelled = !ask(promptText(fields[3], AUTH_EPROMPT, user), true, password);
    Fields answer = {CI_String("prompt"), CI_String(user), CI_String(password),
                     CI_String(cancelled ? "UserCancelled" : "0")};
    dv_err_t rc = writeFields(identAuth, GET, answer);
    for (CI_String& f : answer)
        CI_RedString_U().moveTo(f);
    return rc;
}

dv_err_t CI_Authority::Get_Credentials(CI_ClientAuth& request)
{
    if (request._user.isNull() || request._target.isNull()) {
        logError(AUTH_EINVALID_CLT);
        return EFAULT;
    }
    CI_Locked_ guard(*this);
    if (!inited) {
        logError(AUTH_STREAMFAILCLT);
        return AUTH_ENOTAUTHENTICATED;
    }
    beginExchange(identAuth);
    if (authority_sends_encrypted == UNKNOWN) {
        dv_err_t rc = checkFeature(identAuth, "sends_encrypted", authority_sends_encrypted);
        if (rc != 0) {
            logError(rc);
            return AUTH_ENOTAUTHENTICATED;
        }
    }
    bool canAsk = request._canask && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    Fields ask = {CI_String("credentials?"), request._localhost, request._target,  request._user,
                  CI_String(canAsk ? "1" : "0"), CI_String(request._reuse ? "1" : "0"),
                  CI_fmt(request._cookie)};
    if (writeFields(identAuth, GET, ask) != 0) {
        logError(AUTH_STREAMFAILCLT);
        return AUTH_ENOTAUTHENTICATED;
    }

    Fields reply;
    CI_String shown;
    for (;;) {
        ReadResult r = readFields(identAuth, GET, reply, shown);
        if (r == READ_FAILED) {
            logError(AUTH_STREAMFAILCLT);
            return AUTH_ENOTAUTHENTICATED;
        }
        if (r == READ_INVALID) {
            CI_ExError(AUTH_EBADMESSAGE, CI_String(GET), shown, identAuth.progname)
                .log(CI_Exception_::QUIET_Level);
            return AUTH_ENOTAUTHENTICATED;
        }
        CI_String const& kind = reply[0];
        if (kind == "prompt?") {
            dv_err_t rc;
            if (reply.size() >= 5) {
                rc = answerPrompt(request, reply);
            } else {
                Fields bad = {CI_String("prompt"), CI_String(), CI_String(),
                              CI_fmt(static_cast<long>(AUTH_EBADMESSAGE))};
                rc = writeFields(identAuth, GET, bad);
            }
            if (rc != 0) {
                logError(AUTH_STREAMFAILCLT);
                return AUTH_ENOTAUTHENTICATED;
            }
            continue;
        }
        if (kind == "log") {
            logRequest(identAuth, GET, reply, shown);
            continue;
        }
        if (kind == "credentials")
            break;
        if (!kind.isNull())
            CI_ExError(AUTH_EUNKNOWNMSG, identAuth.progname, shown).log(CI_Exception_::QUIET_Level);
    }

    if (reply.size() < 6) {
        CI_ExError(AUTH_BADMESSAGELEN, CI_String(GET), shown, identAuth.progname)
            .log(CI_Exception_::QUIET_Level);
        return AUTH_ENOTAUTHENTICATED;
    }
    if (reply[5] != "0") {
        dv_err_t code = Proto::errorCode(reply[5]);
        if (code == AUTH_INVALIDECODE) {
            CI_ExError(AUTH_INVALIDECODE, reply[5], CI_String(GET)).log(CI_Exception_::QUIET_Level);
            code = AUTH_ENOTAUTHENTICATED;
        }
        if (code == AUTH_CREDVALID)
            return 0;
        logError(code);
        return AUTH_ENOTAUTHENTICATED;
    }

    request._interactive = reply[4].unsafeAt(0) != '0' || reply[4].isNull();
    request._cookie = std::strtol(reply[3].data(), nullptr, 16);
    request._mx_user = reply[1];
    CI_String& field = reply[2];
    if (authority_sends_encrypted == YES && startsWith(field, ENCRYPTED_PREFIX, PREFIX_LENGTH)) {
        request._mx_password = CI_BlackString_U(CI_Lex::hex(field(PREFIX_LENGTH), 0));
        return 0;
    }
    CI_RedString_U password;
    if (authority_sends_encrypted == YES && startsWith(field, CLEAR_PREFIX, PREFIX_LENGTH)) {
        CI_String rest = field(PREFIX_LENGTH);
        CI_RedString_U().moveTo(field);
        password.moveTo(rest);
    } else {
        password.moveTo(field);
    }
    if (!request._interactive && request._mx_user == AUTO && password == AUTO) {
        // Without a site key a token would be the marker in clear: anyone
        // could make one, so none is handed out.
        if (AutoContext.get() == nullptr) {
            logError(AUTH_ENOTAUTHENTICATED);
            return AUTH_ENOTAUTHENTICATED;
        }
        CI_BlackString_U token(CI_RedString_U(autoMarker()), AutoContext);
        password = CI_RedString_U(token.asString());
    }
    request._mx_password = CI_BlackString_U(password, SecureApplication);
    return 0;
}

// ---------------------------------------------------------------------------

dv_err_t CI_Authority::refuse(CI_ServerAuth const& request, dv_err_t code,
                              CI_String const& supplement)
{
    CI_ExError(code, orElse(request._target, "unknown"), orElse(request._clientHost, "unknown"),
               orElse(request._clientDescription, "no description"),
               orElse(request._clientPid, "---"), request._clientIP, supplement)
        .log(CI_Exception_::QUIET_Level);
    return AUTH_ENOTAUTHENTICATED;
}

void CI_Authority::logSuccess(CI_ServerAuth const& request)
{
    CI_String from = orElse(request._clientHost, "unknown") + " " +
                     orElse(request._clientDescription, "no description");
    CI_String target = orElse(request._target, "unknown");
    CI_String pid = orElse(request._clientPid, "---");
    CI_String user = orElse(request._clientUser, "unknown");
    if (okLogLevel)
        CI_ExError(AUTH_ESUCCESS, target, from, pid, user, request._clientIP, request._mx_user)
            .log(CI_Exception_::QUIET_Level);
    else
        CI_ExNotice(AUTH_ESUCCESS, target, from, pid, user, request._clientIP, request._mx_user)
            .log(CI_Exception_::QUIET_Level);
}

// The clear password to send; usable false when it must not be sent.
CI_RedString_U CI_Authority::clearPassword(CI_ServerAuth const& request, dv_bool_t& usable)
{
    usable = 0;
    CI_RedString_U clear = request._mx_password.decrypt(SecureApplication);
    // A password that does not decrypt is no password: the marker text is
    // never sent as one.
    if (clear == CI_BlackString_U::invalidString)
        return CI_RedString_U();
    // "<AUTO>" is sent only for a token the library has checked.
    if (clear == AUTO)
        return CI_RedString_U();
    if (request._mx_user == AUTO) {
        if (AutoContext.get() == nullptr)
            return CI_RedString_U();
        CI_RedString_U inner = CI_BlackString_U(CI_String(clear.data(), clear.length()))
                                   .decrypt(AutoContext);
        if (inner == autoMarker())
            clear = CI_RedString_U(CI_String(AUTO));
    }
    usable = 1;
    return clear;
}

dv_err_t CI_Authority::Validate_Credentials(CI_ServerAuth& request)
{
    if (request._target.isNull()) {
        logError(AUTH_EINVALID_SRV);
        return EFAULT;
    }
    CI_Locked_ guard(*this);
    if (!inited)
        return refuse(request, AUTH_STREAMFAILURE);
    beginExchange(validateAuth);
    if (validate_encrypted_password == UNKNOWN) {
        dv_err_t rc = checkFeature(validateAuth, "validate_encrypted", validate_encrypted_password);
        if (rc != 0)
            return refuse(request, rc);
    }
    dv_bool_t usable = 0;
    CI_RedString_U clear = clearPassword(request, usable);
    if (!usable)
        return refuse(request, AUTH_ENOTAUTHENTICATED);

    bool marker = clear == AUTO || clear == "<SYS>" || clear == "<DEFAULT>";
    CI_String field = validate_encrypted_password == YES && !marker
                          ? CI_fmt(request._mx_password, CI_FMT_HEXDUMP)
                          : CI_String(clear.data(), clear.length());
    Fields ask = {CI_String("authenticate?"), request._target, request._mx_user, field};
    dv_err_t wrc = writeFields(validateAuth, VALIDATE, ask);
    CI_RedString_U().moveTo(ask[3]);
    CI_RedString_U().moveTo(field);
    if (wrc != 0)
        return refuse(request, AUTH_STREAMFAILURE);

    Fields reply;
    CI_String shown;
    for (;;) {
        ReadResult r = readFields(validateAuth, VALIDATE, reply, shown);
        if (r == READ_FAILED)
            return refuse(request, AUTH_STREAMFAILURE);
        if (r == READ_INVALID) {
            CI_ExError(AUTH_EBADMESSAGE, CI_String(VALIDATE), shown, validateAuth.progname)
                .log(CI_Exception_::QUIET_Level);
            return refuse(request, AUTH_BADMESSAGE_NAUTH);
        }
        CI_String const& kind = reply[0];
        if (kind == "authenticate")
            break;
        if (kind == "log") {
            logRequest(validateAuth, VALIDATE, reply, shown);
            continue;
        }
        if (!kind.isNull())
            CI_ExError(AUTH_EUNKNOWNMSG, validateAuth.progname, shown)
                .log(CI_Exception_::QUIET_Level);
    }

    if (reply.size() < 3) {
        CI_ExError(AUTH_BADMESSAGELEN, CI_String(VALIDATE), shown, validateAuth.progname)
            .log(CI_Exception_::QUIET_Level);
        return refuse(request, AUTH_BADMESSAGE_NAUTH);
    }
    if (reply[2].unsafeAt(0) == '0' && !reply[2].isNull()) {
        request.setCapability(reply[1]);
        if (!request.isStdCapability())
            return refuse(request, AUTH_EBADLOGINPRIV, reply[1]);
        if (request.logAsError())
            return refuse(request, AUTH_ENOTAUTHENTICATED, reply[1]);
        logSuccess(request);
        return 0;
    }
    dv_err_t code = Proto::errorCode(reply[2]);
    if (code == AUTH_INVALIDECODE) {
        CI_ExError(AUTH_INVALIDECODE, reply[2], CI_String(VALIDATE)).log(CI_Exception_::QUIET_Level);
        code = AUTH_ENOTAUTHENTICATED;
    }
    return refuse(request, code);
}
