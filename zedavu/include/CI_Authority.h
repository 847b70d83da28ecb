// CI_Authority: the process's gateway to its two authority programs, the
// identify authority (credentials for a client) and the authenticate
// authority (checks credentials for a server), reached over pipes in a line
// protocol of fields separated by 0x03.
//
// The programs are named by DV_AUTHORITY ("<STD>" when unset, "<NONE>", a
// single command line for both, or IDENTIFY=...,AUTHENTICATE=...), found
// under bin/system of the site tree and started once; or a service that
// started the process hands over two descriptor pairs (serviceStart).
// Passwords are encrypted strings under the secure application key;
// automatic credentials use a key of their own. Every refused and every
// successful validation is logged.
//
// Thread-safety: the standard authority is made once under a once-control;
// Initialize, Get_Credentials and Validate_Credentials hold the authority's
// lock for their whole run. The programs and their pipes live as long as
// the process.
#ifndef CI_AUTHORITY_H
#define CI_AUTHORITY_H

#include <cstddef>
#include <memory>
#include <vector>

#include "CI_CryptoPtr_U.h"
#include "CI_Lockable.h"
#include "CI_String.h"
#include "dv_si_command.h"

class CI_ClientAuth;
class CI_ServerAuth;
class CI_RedString_U;
namespace CI_AuthorityProtocol {
class Reader;
}

class CI_Authority : public CI_Lockable {
public:
    enum feature { UNKNOWN = 0, NO = 1, YES = 2 };

    // One authority program: its two streams, a name for messages, and what
    // it sent that is not yet read. Copies share the program.
    struct OneAuth {
        si_pipe_t pipe;
        CI_String progname;
        std::shared_ptr<CI_AuthorityProtocol::Reader> reader;
        OneAuth();
    };

    static CI_String const SECURE_APPLICATION;
    static CI_String const AUTO_APPLICATION;
    static CI_String const SNMPV3_APPLICATION;

    // The standard authority, made on the first call, its programs started
    // from the specification. Throws what made its creation fail (a key
    // file failure), and a copy of it at every later call.
    static CI_Authority* std();
    // The same, set up from handed-over descriptors (-1 for a side not
    // given) when it is not set up yet.
    static CI_Authority* std(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                             char* aprog);
    // std with these arguments; 0.
    static long serviceStart(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                             char* aprog);
    // The error number a reply's code field stands for.
    static dv_err_t getErrorCode(CI_String const& text);
    static CI_String const& getSecureApplication() { return SECURE_APPLICATION; }
    static CI_String const& getAutoApplication() { return AUTO_APPLICATION; }

    // Once per authority: starts the programs the specification names.
    // CI_ExFatal AUTH_EAUTHSPEC, AUTH_NOACCESSPROG, AUTH_EPROGFS or
    // AUTH_ECMDOPEN; the next call then starts again.
    void Initialize();
    // Once per authority: streams on the descriptors. A side given as -1
    // takes the other side's; CI_ExError 22 when neither side is given.
    void Initialize(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out, char* aprog);

    // Fills the record's user and encrypted password; 0, 14 (EFAULT) for a
    // record without user or target, AUTH_ENOTAUTHENTICATED otherwise.
    dv_err_t Get_Credentials(CI_ClientAuth& request);
    // Checks the record's credentials and sets its capability; 0, 14 for a
    // record without target, AUTH_ENOTAUTHENTICATED for every refusal.
    dv_err_t Validate_Credentials(CI_ServerAuth& request);

    OneAuth const& identify() const { return identAuth; }
    OneAuth const& authenticate() const { return validateAuth; }
    dv_bool_t isInitialized() const { return inited; }
    dv_bool_t logsSuccessAsError() const { return okLogLevel; }

protected:
    CI_Authority();
    ~CI_Authority() noexcept(false) override;

private:
    using Fields = std::vector<CI_String>;
    enum ReadResult { READ_OK, READ_FAILED, READ_INVALID };

    static void makeStd();
    static OneAuth startProgram(CI_String const& command);

    void beginExchange(OneAuth& auth);
    dv_err_t writeFields(OneAuth& auth, char const* op, Fields const& fields);
    ReadResult readFields(OneAuth& auth, char const* op, Fields& fields, CI_String& shown);
    // 0, AUTH_STREAMFAILURE (the query could not be sent) or
    // AUTH_BADMESSAGE_NAUTH (its reply was invalid).
    dv_err_t checkFeature(OneAuth& auth, char const* name, feature& result);
    void logRequest(OneAuth const& auth, char const* op, Fields const& fields,
                    CI_String const& shown);
    dv_err_t answerPrompt(CI_ClientAuth const& request, Fields const& fields);
    dv_err_t refuse(CI_ServerAuth const& request, dv_err_t code,
                    CI_String const& supplement = CI_String());
    void logSuccess(CI_ServerAuth const& request);
    CI_RedString_U clearPassword(CI_ServerAuth const& request, dv_bool_t& usable);

    OneAuth identAuth;
    OneAuth validateAuth;
    CI_String separator;
    dv_bool_t okLogLevel;
    size_t pipesize;
    dv_bool_t inited;
    feature validate_encrypted_password;
    feature authority_sends_encrypted;
    CI_CryptoPtr_U SecureApplication;
    CI_CryptoPtr_U AutoContext;
    dv_bool_t startupNoiseSuppression;
};

#endif
