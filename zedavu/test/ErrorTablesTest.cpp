// The class library's error tables as the platform sees them once the
// library is loaded: every constant of the header names its own entry, the
// texts come through byte for byte, and the tables end where they should.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "dv_si_error.h"

namespace {

struct NamedNumber {
    dv_err_t number;
    const char *name;
    const char *table;
};

// Every constant of CI_Errors.h, beside the name the table must give it.
const NamedNumber kAllNumbers[] = {
    {CI_EGENERIC, "CI_EGENERIC", "CI"},
    {CI_ENORMAL, "CI_ENORMAL", "CI"},
    {CI_EASSERTFAIL, "CI_EASSERTFAIL", "CI"},
    {CI_EPRECONDFAIL, "CI_EPRECONDFAIL", "CI"},
    {CI_EPOSTCONDFAIL, "CI_EPOSTCONDFAIL", "CI"},
    {CI_ELOCATION, "CI_ELOCATION", "CI"},
    {CI_ESEQFULL, "CI_ESEQFULL", "CI"},
    {CI_EQUECLOSED, "CI_EQUECLOSED", "CI"},
    {CI_ENOTSRVTHREAD, "CI_ENOTSRVTHREAD", "CI"},
    {CI_ESRVQUEUETHREAD, "CI_ESRVQUEUETHREAD", "CI"},
    {CI_ESRVTHEXCEPTION, "CI_ESRVTHEXCEPTION", "CI"},
    {CI_ENOINIT, "CI_ENOINIT", "CI"},
    {CI_EPRGNOTLOAD, "CI_EPRGNOTLOAD", "CI"},
    {CI_ELIBNOTLOAD, "CI_ELIBNOTLOAD", "CI"},
    {CI_ENOTCITHREAD, "CI_ENOTCITHREAD", "CI"},
    {CI_EINVALIDTIME, "CI_EINVALIDTIME", "CI"},
    {CI_EENDOFTIME, "CI_EENDOFTIME", "CI"},
    {CI_ETHEEPOCH, "CI_ETHEEPOCH", "CI"},
    {CI_EBADFLAGS, "CI_EBADFLAGS", "CI"},
    {CI_EBADWIDTH, "CI_EBADWIDTH", "CI"},
    {CI_EBADPREC, "CI_EBADPREC", "CI"},
    {CI_EREPEATEDCHAR, "CI_EREPEATEDCHAR", "CI"},
    {CI_ERSLTTOOBIG, "CI_ERSLTTOOBIG", "CI"},
    {CI_ERWXALLOC, "CI_ERWXALLOC", "CI"},
    {CI_ERWEXCEPTION, "CI_ERWEXCEPTION", "CI"},
    {CI_ECPPEXCEPTION, "CI_ECPPEXCEPTION", "CI"},
    {CI_EUNKNOWN, "CI_EUNKNOWN", "CI"},
    {CI_ETHREADNOTFOUND, "CI_ETHREADNOTFOUND", "CI"},
    {CI_ECANTOPEN, "CI_ECANTOPEN", "CI"},
    {CI_ESYSINFO, "CI_ESYSINFO", "CI"},
    {CI_EINTEXCEPTION, "CI_EINTEXCEPTION", "CI"},
    {CI_ESHUTDOWNEXC, "CI_ESHUTDOWNEXC", "CI"},
    {CI_EUNBOUNDITER, "CI_EUNBOUNDITER", "CI"},
    {CI_EOBJCHANGED, "CI_EOBJCHANGED", "CI"},
    {CI_EITERTOOBIG, "CI_EITERTOOBIG", "CI"},
    {CI_EPROGONCE, "CI_EPROGONCE", "CI"},
    {CI_EOBJCLOSED, "CI_EOBJCLOSED", "CI"},
    {CI_EBADIP, "CI_EBADIP", "CI"},
    {CI_EOPNOTIMPL, "CI_EOPNOTIMPL", "CI"},
    {CI_ENOSUBSCRIPT, "CI_ENOSUBSCRIPT", "CI"},
    {CI_EBADPATTERN, "CI_EBADPATTERN", "CI"},
    {CI_EINVALID, "CI_EINVALID", "CI"},
    {CI_EENCODING, "CI_EENCODING", "CI"},
    {CI_ETHREAD, "CI_ETHREAD", "CI"},
    {CI_EFSMATCH, "CI_EFSMATCH", "CI"},
    {CI_EFSCANDIDATE, "CI_EFSCANDIDATE", "CI"},
    {CI_EFSCANDIDATE_DIR, "CI_EFSCANDIDATE_DIR", "CI"},
    {CI_ESPEC, "CI_ESPEC", "CI"},
    {CI_ESPECP, "CI_ESPECP", "CI"},
    {CI_ESPECPR, "CI_ESPECPR", "CI"},
    {CI_ESPECPD, "CI_ESPECPD", "CI"},
    {CI_EFSINPUT, "CI_EFSINPUT", "CI"},
    {CI_EFSPATTERN, "CI_EFSPATTERN", "CI"},
    {CI_EOBJECTDELETED, "CI_EOBJECTDELETED", "CI"},
    {CI_EPOLLRATESET, "CI_EPOLLRATESET", "CI"},
    {CI_ENOTINENUM, "CI_ENOTINENUM", "CI"},
    {CI_EIDXTOOLARGE, "CI_EIDXTOOLARGE", "CI"},
    {CI_EIDXOUTRANGE, "CI_EIDXOUTRANGE", "CI"},
    {CI_EOBJEMPTY, "CI_EOBJEMPTY", "CI"},
    {CI_EDEADMAN, "CI_EDEADMAN", "CI"},
    {CI_EFLOWCLOSED, "CI_EFLOWCLOSED", "CI"},
    {CI_EFLOWKEEPALIVESEND, "CI_EFLOWKEEPALIVESEND", "CI"},
    {CI_EFLOWKEEPALIVERECV, "CI_EFLOWKEEPALIVERECV", "CI"},
    {CI_EPROTO, "CI_EPROTO", "CI"},
    {CI_ENOTSUP, "CI_ENOTSUP", "CI"},
    {CI_EBADENCOPT, "CI_EBADENCOPT", "CI"},
    {CI_EINVALID_PORT_NUMBER, "CI_EINVALID_PORT_NUMBER", "CI"},
    {CI_ENOSOCKOPT, "CI_ENOSOCKOPT", "CI"},
    {CI_EFLOWID, "CI_EFLOWID", "CI"},
    {CI_EWHILE, "CI_EWHILE", "CI"},
    {CI_EUNACCEPTABLE, "CI_EUNACCEPTABLE", "CI"},
    {CI_EBADNEGVER, "CI_EBADNEGVER", "CI"},
    {CI_ENOCOMCRYPT, "CI_ENOCOMCRYPT", "CI"},
    {CI_ENOCOMKEY, "CI_ENOCOMKEY", "CI"},
    {CI_EINCONNEST, "CI_EINCONNEST", "CI"},
    {CI_EOUTCONNEST, "CI_EOUTCONNEST", "CI"},
    {CI_EBADEXCEPTION, "CI_EBADEXCEPTION", "CI"},
    {CI_EBOND_RETRY, "CI_EBOND_RETRY", "CI"},
    {CI_EBOND_WRITE, "CI_EBOND_WRITE", "CI"},
    {CI_EBOND_REKEY, "CI_EBOND_REKEY", "CI"},
    {CI_EBOND_NOCOPY, "CI_EBOND_NOCOPY", "CI"},
    {CI_EBOND_INVALID_PHRASE, "CI_EBOND_INVALID_PHRASE", "CI"},
    {CI_EBOND_INVALID_OPT, "CI_EBOND_INVALID_OPT", "CI"},
    {CI_EBOND_PHRASE_VERIFIED, "CI_EBOND_PHRASE_VERIFIED", "CI"},
    {CI_EBOND_RECOVER_OPT, "CI_EBOND_RECOVER_OPT", "CI"},
    {CI_EBOND_RECOVER_REBOND_FALLBACK, "CI_EBOND_RECOVER_REBOND_FALLBACK", "CI"},
    {CI_EBOND_RECOVER_FAILED, "CI_EBOND_RECOVER_FAILED", "CI"},
    {CI_EBOND_RECOVER, "CI_EBOND_RECOVER", "CI"},
    {CI_EBOND_EXPERT, "CI_EBOND_EXPERT", "CI"},
    {CI_EBOND_NEWER_IMK, "CI_EBOND_NEWER_IMK", "CI"},
    {CI_EBOND_NEXIST, "CI_EBOND_NEXIST", "CI"},
    {CI_EBOND_NCREATE, "CI_EBOND_NCREATE", "CI"},
    {CI_EBOND_NCOPY, "CI_EBOND_NCOPY", "CI"},
    {CI_EBLACKSTRING_CHECKSUM, "CI_EBLACKSTRING_CHECKSUM", "CI"},
    {CI_EBLACKSTRING_OPEN, "CI_EBLACKSTRING_OPEN", "CI"},
    {CI_EBLACKSTRING_READ, "CI_EBLACKSTRING_READ", "CI"},
    {CI_EBLACKSTRING_CONTEXT, "CI_EBLACKSTRING_CONTEXT", "CI"},
    {CI_EBLACKSTRING_NULL_CONTEXT, "CI_EBLACKSTRING_NULL_CONTEXT", "CI"},
    {CI_EBLACKSTRING_INVALID_OP, "CI_EBLACKSTRING_INVALID_OP", "CI"},
    {CI_EBLACKSTRING_NEWER_IMK, "CI_EBLACKSTRING_NEWER_IMK", "CI"},
    {CI_EREBOND_STOP, "CI_EREBOND_STOP", "CI"},
    {CI_EREBOND_START, "CI_EREBOND_START", "CI"},
    {CI_EREBOND_EDIT, "CI_EREBOND_EDIT", "CI"},
    {CI_REBOND_WAIT, "CI_REBOND_WAIT", "CI"},
    {CI_EREBOND_BOND, "CI_EREBOND_BOND", "CI"},
    {CI_EREBOND_NEW, "CI_EREBOND_NEW", "CI"},
    {CI_REBOND_STARTING, "CI_REBOND_STARTING", "CI"},
    {CI_REBOND_STOPPING, "CI_REBOND_STOPPING", "CI"},
    {CI_REBOND_REBONDING, "CI_REBOND_REBONDING", "CI"},
    {CI_REBOND_EDITING, "CI_REBOND_EDITING", "CI"},
    {CI_REBOND_EDITING_EXTRA, "CI_REBOND_EDITING_EXTRA", "CI"},
    {CI_REBOND_PINGING, "CI_REBOND_PINGING", "CI"},
    {CI_REBOND_FALLBACK, "CI_REBOND_FALLBACK", "CI"},
    {CI_EREBOND_WHILE, "CI_EREBOND_WHILE", "CI"},
    {CI_EREBOND_ABORT, "CI_EREBOND_ABORT", "CI"},
    {CI_EREBOND_BASEDIR, "CI_EREBOND_BASEDIR", "CI"},
    {CI_EREBOND_RECREATE, "CI_EREBOND_RECREATE", "CI"},
    {CI_EREBOND_NABSOLUTE, "CI_EREBOND_NABSOLUTE", "CI"},
    {CI_EREBOND_WITHIN, "CI_EREBOND_WITHIN", "CI"},
    {CI_EREBOND_CANONICAL, "CI_EREBOND_CANONICAL", "CI"},
    {CI_EREBOND_CANONICAL2, "CI_EREBOND_CANONICAL2", "CI"},
    {CI_EREBOND_NEXIST, "CI_EREBOND_NEXIST", "CI"},
    {CI_PROT_ERANGE, "CI_PROT_ERANGE", "CI"},
    {CI_THREAD_HOLDLOCKS, "CI_THREAD_HOLDLOCKS", "CI"},
    {CI_ETHREAD_TSD, "CI_ETHREAD_TSD", "CI"},
    {CI_ENOCRYPTCONF, "CI_ENOCRYPTCONF", "CI"},
    {CI_ECRYPTCONFEXISTS, "CI_ECRYPTCONFEXISTS", "CI"},
    {CI_ECRYPTDEMOTE, "CI_ECRYPTDEMOTE", "CI"},
    {CI_EDECRYPT, "CI_EDECRYPT", "CI"},
    {CI_EBOND_UNSUPPORTED, "CI_EBOND_UNSUPPORTED", "CI"},
    {CI_BAD_IPV4_ADDRESS, "CI_BAD_IPV4_ADDRESS", "CI"},
    {CI_BAD_IPV4_NODENAME, "CI_BAD_IPV4_NODENAME", "CI"},
    {CI_BAD_IPV6_ADDRESS, "CI_BAD_IPV6_ADDRESS", "CI"},
    {CI_BAD_IP_ADDRESS, "CI_BAD_IP_ADDRESS", "CI"},
    {CI_BAD_NODENAME, "CI_BAD_NODENAME", "CI"},
    {CI_BAD_IPV6_NODENAME, "CI_BAD_IPV6_NODENAME", "CI"},
    {CI_BAD_ADDRESS_FAMILY, "CI_BAD_ADDRESS_FAMILY", "CI"},
    {CI_UNKNOWN_PTON_ERROR, "CI_UNKNOWN_PTON_ERROR", "CI"},
    {CI_UNKNOWN_NTOP_ERROR, "CI_UNKNOWN_NTOP_ERROR", "CI"},
    {CI_ADDRESS_BUFFER_TOO_SMALL, "CI_ADDRESS_BUFFER_TOO_SMALL", "CI"},
    {CI_IPV6_BAD_PREFIX, "CI_IPV6_BAD_PREFIX", "CI"},
    {CI_IPV6_NOT_SUPPORTED, "CI_IPV6_NOT_SUPPORTED", "CI"},
    {CI_IPV6_NOT_ENABLED, "CI_IPV6_NOT_ENABLED", "CI"},
    {CI_TMVE, "CI_TMVE", "CI"},
    {CI_OUTOFBOUNDS, "CI_OUTOFBOUNDS", "CI"},
    {UCNF_BADOPT, "UCNF_BADOPT", "UCNF"},
    {UCNF_NFOUND, "UCNF_NFOUND", "UCNF"},
    {UCNF_LOCATE, "UCNF_LOCATE", "UCNF"},
    {UCNF_FERROR, "UCNF_FERROR", "UCNF"},
    {UCNF_TOOBIG, "UCNF_TOOBIG", "UCNF"},
    {UCNF_NEXEC, "UCNF_NEXEC", "UCNF"},
    {UCNF_NFORK, "UCNF_NFORK", "UCNF"},
    {UCNF_NWRITE, "UCNF_NWRITE", "UCNF"},
    {UCNF_NCLONEDIR, "UCNF_NCLONEDIR", "UCNF"},
    {UCNF_ECLONEDIR, "UCNF_ECLONEDIR", "UCNF"},
    {UCNF_DIRACC, "UCNF_DIRACC", "UCNF"},
    {UCNF_NACCESS, "UCNF_NACCESS", "UCNF"},
    {UCNF_NCREATE, "UCNF_NCREATE", "UCNF"},
    {UCNF_NCREATE2, "UCNF_NCREATE2", "UCNF"},
    {UCNF_NCREATE3, "UCNF_NCREATE3", "UCNF"},
    {UCNF_NCOPYSRC, "UCNF_NCOPYSRC", "UCNF"},
    {UCNF_NCOPY, "UCNF_NCOPY", "UCNF"},
    {UCNF_NEXIST, "UCNF_NEXIST", "UCNF"},
    {UCNF_NEXIST2, "UCNF_NEXIST2", "UCNF"},
    {UCNF_EBADFIELDNO, "UCNF_EBADFIELDNO", "UCNF"},
    {UCNF_NRENAME, "UCNF_NRENAME", "UCNF"},
    {UCNF_INTEGRITYCHECK, "UCNF_INTEGRITYCHECK", "UCNF"},
    {AUTH_CREDVALID, "AUTH_CREDVALID", "AUTH"},
    {AUTH_ENOTAUTHENTICATED, "AUTH_ENOTAUTHENTICATED", "AUTH"},
    {AUTH_EINVALID_CLT, "AUTH_EINVALID_CLT", "AUTH"},
    {AUTH_EINVALID_SRV, "AUTH_EINVALID_SRV", "AUTH"},
    {AUTH_EBADMESSAGE, "AUTH_EBADMESSAGE", "AUTH"},
    {AUTH_STREAMFAILURE, "AUTH_STREAMFAILURE", "AUTH"},
    {AUTH_STREAMFAILCLT, "AUTH_STREAMFAILCLT", "AUTH"},
    {AUTH_BADMESSAGE_NAUTH, "AUTH_BADMESSAGE_NAUTH", "AUTH"},
    {AUTH_BADMESSAGELEN, "AUTH_BADMESSAGELEN", "AUTH"},
    {AUTH_EBADMESSAGE_AUTH, "AUTH_EBADMESSAGE_AUTH", "AUTH"},
    {AUTH_EBADLOGINPRIV, "AUTH_EBADLOGINPRIV", "AUTH"},
    {AUTH_GENERICMSG, "AUTH_GENERICMSG", "AUTH"},
    {AUTH_EBADLOGIN, "AUTH_EBADLOGIN", "AUTH"},
    {AUTH_EBADLOGINSYS, "AUTH_EBADLOGINSYS", "AUTH"},
    {AUTH_ESUCCESS, "AUTH_ESUCCESS", "AUTH"},
    {AUTH_UCANCEL, "AUTH_UCANCEL", "AUTH"},
    {AUTH_EPROMPT, "AUTH_EPROMPT", "AUTH"},
    {AUTH_EUSERPROMPT, "AUTH_EUSERPROMPT", "AUTH"},
    {AUTH_ELOGUNKNOWN, "AUTH_ELOGUNKNOWN", "AUTH"},
    {AUTH_ECMDOPEN, "AUTH_ECMDOPEN", "AUTH"},
    {AUTH_EAUTHSPEC, "AUTH_EAUTHSPEC", "AUTH"},
    {AUTH_NOACCESSPROG, "AUTH_NOACCESSPROG", "AUTH"},
    {AUTH_EPROGFS, "AUTH_EPROGFS", "AUTH"},
    {AUTH_EWRITESTREAM, "AUTH_EWRITESTREAM", "AUTH"},
    {AUTH_EREADSTREAM, "AUTH_EREADSTREAM", "AUTH"},
    {AUTH_EBADFNAMED, "AUTH_EBADFNAMED", "AUTH"},
    {AUTH_EBADFNAMEDEFAULT, "AUTH_EBADFNAMEDEFAULT", "AUTH"},
    {AUTH_ECANTASK, "AUTH_ECANTASK", "AUTH"},
    {AUTH_ECANTASKDEF, "AUTH_ECANTASKDEF", "AUTH"},
    {AUTH_ENOOPEN, "AUTH_ENOOPEN", "AUTH"},
    {AUTH_ENOOPEN_SRV, "AUTH_ENOOPEN_SRV", "AUTH"},
    {AUTH_EBADLOCALUSER, "AUTH_EBADLOCALUSER", "AUTH"},
    {AUTH_EBADSERVER, "AUTH_EBADSERVER", "AUTH"},
    {AUTH_EBADSENDUSER, "AUTH_EBADSENDUSER", "AUTH"},
    {AUTH_EBADSENDPW, "AUTH_EBADSENDPW", "AUTH"},
    {AUTH_EBADSENDPWENCR, "AUTH_EBADSENDPWENCR", "AUTH"},
    {AUTH_EBADPRIV, "AUTH_EBADPRIV", "AUTH"},
    {AUTH_ELOGON_TYPE_NOT_GRANTED, "AUTH_ELOGON_TYPE_NOT_GRANTED", "AUTH"},
    {AUTH_EPRIVILEGE_NOT_HELD, "AUTH_EPRIVILEGE_NOT_HELD", "AUTH"},
    {AUTH_ENOTCLIENT, "AUTH_ENOTCLIENT", "AUTH"},
    {AUTH_ENOTSERVER, "AUTH_ENOTSERVER", "AUTH"},
    {AUTH_INVALIDECODE, "AUTH_INVALIDECODE", "AUTH"},
    {AUTH_EUNKNOWNMSG, "AUTH_EUNKNOWNMSG", "AUTH"},
    {AUTH_EUNKNOWNATAUTH, "AUTH_EUNKNOWNATAUTH", "AUTH"},
    {AUTH_ENOVALIDATEAUTH, "AUTH_ENOVALIDATEAUTH", "AUTH"},
    {MAPP_EPARSE, "MAPP_EPARSE", "MAPP"},
    {MAPP_EUNKNOWNCMD, "MAPP_EUNKNOWNCMD", "MAPP"},
    {MAPP_NOSTATUS, "MAPP_NOSTATUS", "MAPP"},
    {MAPP_ENOCOMMAND, "MAPP_ENOCOMMAND", "MAPP"},
    {MAPP_USAGELOGROTATE, "MAPP_USAGELOGROTATE", "MAPP"},
};

struct TextCase {
    dv_err_t number;
    const char *text;
};

// Texts whose exact bytes matter: double blanks, trailing blanks and line
// feeds, typos, quotes, placeholders, and the ends of every table.
const TextCase kTexts[] = {
    {51456 + 36, "Object is closed"},
    {CI_EGENERIC, "&1"},
    {CI_EASSERTFAIL, "Assertion failed: \"&1\""},
    {CI_EPRECONDFAIL, "Pre-condition failed: \"&1\""},
    {CI_ELOCATION, "; in file \"&1\" at line &2"},
    {CI_ERWXALLOC, "Rogue Wave allocation failure (for &2 bytes):  &1"},
    {CI_ECPPEXCEPTION, "C++ standard exception:  &1"},
    {CI_ESYSINFO, "System information:\n&1"},
    {CI_EINTEXCEPTION, "Integer &1 thrown, perhaps the following was intended:"},
    {CI_ETHREAD, "Thread &1(#&2) threw exception"},
    {CI_ENOTINENUM, "Value \"&1\" is not in enum &2"},
    {CI_EIDXTOOLARGE, "Index value &1 too large, object has only &2 elements"},
    {CI_ENOCOMCRYPT, "Can't agree on a cryptographic protocol.\nI have: &1\nHe has: &2"},
    {CI_EBOND_RETRY, "The phrases typed did not match.  Please try again."},
    {CI_EBOND_RECOVER_OPT, "Option --recovery must have an value corresponding to the full-path of the imk recovery file"},
    {CI_EBOND_RECOVER_REBOND_FALLBACK, "Only one of the options:--recover, --rebond  or --fallback can be specified"},
    {CI_EBLACKSTRING_NEWER_IMK, "Unable to read IMK from file: &1 due to; version of the IMK is later than currently supported."},
    {CI_REBOND_STOPPING, "Stopping all the services having the  pattern &1 in their command line..."},
    {CI_IPV6_NOT_SUPPORTED, "IPv6 not supported by this version of Meridox."},
    {CI_IPV6_NOT_ENABLED, "IPv6 support not available on this operating system (drivers not loaded or no IPv6 addresses configured."},
    {CI_OUTOFBOUNDS, "Attempted to access an invalid index"},
    {UCNF_BADOPT, "Invalid value for option &1"},
    {UCNF_NEXEC, "Unable to execute \"&1 \".  &2"},
    {UCNF_NFORK, "Unable to fork for edit:  &1"},
    {UCNF_INTEGRITYCHECK, "File \"&1\" integrity check failed or \"#encryption check\" line missing."},
    {AUTH_CREDVALID, "Credentials Valid"},
    {AUTH_ESUCCESS, "Successful login to &1: From &2 pid=&3 User=&4 Ip=&5 login name=&6"},
    {AUTH_EPROMPT, "&1's Password: "},
    {AUTH_EUSERPROMPT, "Server &1 User: "},
    {AUTH_EPRIVILEGE_NOT_HELD, "Unable to authenticate <SYS>, Authentication needs \"act as part of operating system\" right\n"},
    {AUTH_ENOVALIDATEAUTH, "Ability to authenticate credentials disabled.  Check that an AUTHENTICATE authority has been specified"},
    {MAPP_EPARSE, "Problem encountered by CI_ManagedApp parsing message from dv_serviced."},
    {MAPP_USAGELOGROTATE, "Usage: logrotate [logname].  Extra arguments were specified."},
};

} // namespace

TEST(ClassLibraryErrorTables, EveryConstantNamesItsOwnEntry)
{
    for (const NamedNumber &n : kAllNumbers) {
        const char *table = nullptr;
        const char *name = nullptr;
        const char *text = nullptr;
        ASSERT_TRUE(dv_si_get_error_info(n.number, &table, &name, &text, nullptr)) << n.name;
        EXPECT_STREQ(table, n.table) << n.name;
        EXPECT_STREQ(name, n.name) << n.name;
        ASSERT_NE(text, nullptr) << n.name;
        EXPECT_NE(text[0], '\0') << n.name;
        EXPECT_EQ(dv_si_error_number(n.name), n.number) << n.name;
    }
}

TEST(ClassLibraryErrorTables, TableSizesAndBases)
{
    struct Facility {
        const char *name;
        dv_err_t base;
        unsigned count;
    };
    const Facility facilities[] = {
        {"CI", CI_ERRBASE_CI, CI_ERRCOUNT_CI},
        {"UCNF", CI_ERRBASE_UCNF, CI_ERRCOUNT_UCNF},
        {"AUTH", CI_ERRBASE_AUTH, CI_ERRCOUNT_AUTH},
        {"MAPP", CI_ERRBASE_MAPP, CI_ERRCOUNT_MAPP},
    };
    unsigned total = 0;
    for (const Facility &f : facilities) {
        const char *n = f.name;
        size_t len = strlen(n);
        dv_err_t base = len == 2 ? DV_ERR_FACILITY(0, 0, n[0], n[1])
                                 : DV_ERR_FACILITY(n[0], n[1], n[2], n[3]);
        EXPECT_EQ(base, f.base) << n;
        char buf[DV_ERR_TABLE_NAME_LEN];
        EXPECT_STREQ(dv_si_error_table_name(f.base, buf), n);
        // The first and last entries are known, the one past the end is not.
        EXPECT_TRUE(dv_si_get_error_info(f.base, nullptr, nullptr, nullptr, nullptr)) << n;
        EXPECT_TRUE(dv_si_get_error_info(f.base + (dv_err_t)f.count - 1, nullptr, nullptr,
                                         nullptr, nullptr)) << n;
        const char *name = nullptr;
        EXPECT_FALSE(dv_si_get_error_info(f.base + (dv_err_t)f.count, nullptr, &name,
                                          nullptr, nullptr)) << n;
        EXPECT_STREQ(name, "???") << n;
        total += f.count;
    }
    EXPECT_EQ(total, sizeof kAllNumbers / sizeof kAllNumbers[0]);
}

TEST(ClassLibraryErrorTables, TextsAreExact)
{
    for (const TextCase &c : kTexts) {
        const char *name = dv_si_error_name(c.number);
        EXPECT_EQ(std::string(dv_si_strerror(c.number)), std::string(c.text)) << name;
    }
}

TEST(ClassLibraryErrorTables, PastTheEndOfCI)
{
    const char *table = nullptr;
    const char *text = nullptr;
    EXPECT_FALSE(dv_si_get_error_info(51456 + 145, &table, nullptr, &text, nullptr));
    EXPECT_STREQ(table, "CI");
    EXPECT_STREQ(text, "CI Error 145");
}

TEST(ClassLibraryErrorTables, RegistrarsRunOncePerProcess)
{
    // Every unit of the library and of this test holds registrars; the
    // first one did the work.
    EXPECT_EQ(_dv_CI_error_table_initializer_done, 1);
    EXPECT_EQ(_dv_UCNF_error_table_initializer_done, 1);
    EXPECT_EQ(_dv_AUTH_error_table_initializer_done, 1);
    EXPECT_EQ(_dv_MAPP_error_table_initializer_done, 1);
    // A registrar that finds its flag clear sets it and registers; the
    // tables stay as they were.
    _dv_MAPP_error_table_initializer_done = 0;
    MAPP_error_table_initializer again;
    (void)again;
    EXPECT_EQ(_dv_MAPP_error_table_initializer_done, 1);
    EXPECT_STREQ(dv_si_error_name(MAPP_NOSTATUS), "MAPP_NOSTATUS");
}
