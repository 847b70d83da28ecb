// The class library's error tables as the platform sees them once the
// library is loaded: every constant of the header names its own entry, the
// texts come through byte for byte, and the tables end where they should.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "CI_Errors.h"
#include "CI_JavaErrors.h"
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

struct Entry {
    const char *table;
    dv_err_t index;
    const char *name;
    const char *text;
};

// Every entry of the four tables in index order, with its name and its text
// byte for byte (double blanks, trailing blanks and line feeds, typos and
// all).
const Entry kEntries[] = {
    {"CI", 0, "CI_EGENERIC", "&1"},
    {"CI", 1, "CI_ENORMAL", "Normal successful completion"},
    {"CI", 2, "CI_EASSERTFAIL", "Assertion failed: \"&1\""},
    {"CI", 3, "CI_EPRECONDFAIL", "Pre-condition failed: \"&1\""},
    {"CI", 4, "CI_EPOSTCONDFAIL", "Post-condition failed: \"&1\""},
    {"CI", 5, "CI_ELOCATION", "; in file \"&1\" at line &2"},
    {"CI", 6, "CI_ESEQFULL", "Sequence is full"},
    {"CI", 7, "CI_EQUECLOSED", "Queue is closed"},
    {"CI", 8, "CI_ENOTSRVTHREAD", "Not a service thread"},
    {"CI", 9, "CI_ESRVQUEUETHREAD", "Can't create service thread for queue &1"},
    {"CI", 10, "CI_ESRVTHEXCEPTION", "Service thread closure for queue &1 threw exception"},
    {"CI", 11, "CI_ENOINIT", "Can't initialize internal structure &1"},
    {"CI", 12, "CI_EPRGNOTLOAD", "Program \"&1\" could not be loaded"},
    {"CI", 13, "CI_ELIBNOTLOAD", "Library \"&1\" could not be loaded"},
    {"CI", 14, "CI_ENOTCITHREAD", "Thread not created with CI_Thread"},
    {"CI", 15, "CI_EINVALIDTIME", "Invalid time value"},
    {"CI", 16, "CI_EENDOFTIME", "End of time"},
    {"CI", 17, "CI_ETHEEPOCH", "The Epoch"},
    {"CI", 18, "CI_EBADFLAGS", "Invalid flags"},
    {"CI", 19, "CI_EBADWIDTH", "Invalid width"},
    {"CI", 20, "CI_EBADPREC", "Invalid minimum width/precision"},
    {"CI", 21, "CI_EREPEATEDCHAR", "Character &1 given more than one role"},
    {"CI", 22, "CI_ERSLTTOOBIG", "Formatted result too large for field"},
    {"CI", 23, "CI_ERWXALLOC", "Rogue Wave allocation failure (for &2 bytes):  &1"},
    {"CI", 24, "CI_ERWEXCEPTION", "Rogue Wave exception:  &1"},
    {"CI", 25, "CI_ECPPEXCEPTION", "C++ standard exception:  &1"},
    {"CI", 26, "CI_EUNKNOWN", "Unknown exception during thread execution"},
    {"CI", 27, "CI_ETHREADNOTFOUND", "Thread not in system thread list: &1"},
    {"CI", 28, "CI_ECANTOPEN", "Cannot open file \"&1\": &2"},
    {"CI", 29, "CI_ESYSINFO", "System information:\n&1"},
    {"CI", 30, "CI_EINTEXCEPTION", "Integer &1 thrown, perhaps the following was intended:"},
    {"CI", 31, "CI_ESHUTDOWNEXC", "Exception thrown by shutdown closure"},
    {"CI", 32, "CI_EUNBOUNDITER", "Iterator is not bound to a value"},
    {"CI", 33, "CI_EOBJCHANGED", "Object has been modified"},
    {"CI", 34, "CI_EITERTOOBIG", "Iterator or modifier &1::&2 too large; will be allocated from heap"},
    {"CI", 35, "CI_EPROGONCE", "Once-only program \"&1\" has already been executed"},
    {"CI", 36, "CI_EOBJCLOSED", "Object is closed"},
    {"CI", 37, "CI_EBADIP", "Unable to resolve \"&1\""},
    {"CI", 38, "CI_EOPNOTIMPL", "Operation is unimplemented"},
    {"CI", 39, "CI_ENOSUBSCRIPT", "Object has no value at this subscript"},
    {"CI", 40, "CI_EBADPATTERN", "Invalid pattern \"&1\""},
    {"CI", 41, "CI_EINVALID", "Invalid argument \"&1\""},
    {"CI", 42, "CI_EENCODING", "Incorrect encoding of &1"},
    {"CI", 43, "CI_ETHREAD", "Thread &1(#&2) threw exception"},
    {"CI", 44, "CI_EFSMATCH", "File search file is \"&1\""},
    {"CI", 45, "CI_EFSCANDIDATE", "File search candidate is \"&1\""},
    {"CI", 46, "CI_EFSCANDIDATE_DIR", "File search directory candidate is \"&1\""},
    {"CI", 47, "CI_ESPEC", "While attempting to locate file with search path \"&1\", intermediate path \"&2\" and final component \"&3\""},
    {"CI", 48, "CI_ESPECP", "While attempting to locate file with search path \"&1\""},
    {"CI", 49, "CI_ESPECPR", "While attempting to locate file with search prefix \"&1\" and final path component \"&2\""},
    {"CI", 50, "CI_ESPECPD", "While attempting to locate file with search prefix \"&1\" and intermediate path component \"&2\""},
    {"CI", 51, "CI_EFSINPUT", "File search input is \"&1\", \"&2\", \"&3\", desired access &4"},
    {"CI", 52, "CI_EFSPATTERN", "File search &1 bad pattern"},
    {"CI", 53, "CI_EOBJECTDELETED", "The &1 object has already been deleted"},
    {"CI", 54, "CI_EPOLLRATESET", "Track variable poll interval set to &1 seconds"},
    {"CI", 55, "CI_ENOTINENUM", "Value \"&1\" is not in enum &2"},
    {"CI", 56, "CI_EIDXTOOLARGE", "Index value &1 too large, object has only &2 elements"},
    {"CI", 57, "CI_EIDXOUTRANGE", "Index value &1 is not between &2 and &3"},
    {"CI", 58, "CI_EOBJEMPTY", "Object is empty"},
    {"CI", 59, "CI_EDEADMAN", "Deadman timer expired"},
    {"CI", 60, "CI_EFLOWCLOSED", "Flow has been closed"},
    {"CI", 61, "CI_EFLOWKEEPALIVESEND", "Flow closing due to inability to send keepalive"},
    {"CI", 62, "CI_EFLOWKEEPALIVERECV", "Flow closing due to missed keepalive"},
    {"CI", 63, "CI_EPROTO", "Protocol error"},
    {"CI", 64, "CI_ENOTSUP", "Operation not supported"},
    {"CI", 65, "CI_EBADENCOPT", "Encryption option \"&1\" in environment variable \"&2\" is invalid and will be ignored"},
    {"CI", 66, "CI_EINVALID_PORT_NUMBER", "Port number is greater than 65535"},
    {"CI", 67, "CI_ENOSOCKOPT", "Couldn't set socket option &1"},
    {"CI", 68, "CI_EFLOWID", "For flow &1"},
    {"CI", 69, "CI_EWHILE", "While executing function \"&1\""},
    {"CI", 70, "CI_EUNACCEPTABLE", "Connection request from address &1 forbidden by --accept ignored"},
    {"CI", 71, "CI_EBADNEGVER", "This implementation does not support peer negotiation version &1"},
    {"CI", 72, "CI_ENOCOMCRYPT", "Can't agree on a cryptographic protocol.\nI have: &1\nHe has: &2"},
    {"CI", 73, "CI_ENOCOMKEY", "Can't agree on a key exchange protocol.\nI have: &1\nHe has: &2"},
    {"CI", 74, "CI_EINCONNEST", "Incoming connection established, properties &1"},
    {"CI", 75, "CI_EOUTCONNEST", "Outgoing connection established, properties &1"},
    {"CI", 76, "CI_EBADEXCEPTION", "No exceptions may be thrown here"},
    {"CI", 77, "CI_EBOND_RETRY", "The phrases typed did not match.  Please try again."},
    {"CI", 78, "CI_EBOND_WRITE", "Failed to write to the file: &1"},
    {"CI", 79, "CI_EBOND_REKEY", "Expecting values of &1, &2 or &3 for the --rekey option; got &4"},
    {"CI", 80, "CI_EBOND_NOCOPY", "The new IMK file will be created without the --lock option, replacing an IMK that was created with --lock.  The security level will be reduced by this change."},
    {"CI", 81, "CI_EBOND_INVALID_PHRASE", "The pass-phrase for the old IMK was invalid. Unable to re-bond"},
    {"CI", 82, "CI_EBOND_INVALID_OPT", "Option &1 not supported by dv_bond"},
    {"CI", 83, "CI_EBOND_PHRASE_VERIFIED", "Correct pass phrase for the old IMK; re-bonding..."},
    {"CI", 84, "CI_EBOND_RECOVER_OPT", "Option --recovery must have an value corresponding to the full-path of the imk recovery file"},
    {"CI", 85, "CI_EBOND_RECOVER_REBOND_FALLBACK", "Only one of the options:--recover, --rebond  or --fallback can be specified"},
    {"CI", 86, "CI_EBOND_RECOVER_FAILED", "Unable to recover, using the recovery file &1"},
    {"CI", 87, "CI_EBOND_RECOVER", "Correct recovery phrase; re-bonding..."},
    {"CI", 88, "CI_EBOND_EXPERT", "This program is not intended for stand-alone use.  For rebonding or recovery use dv_rebond."},
    {"CI", 89, "CI_EBOND_NEWER_IMK", "Unable to read old IMK from file \"&1\"; its version is later than currently supported."},
    {"CI", 90, "CI_EBOND_NEXIST", "Unable to open \"&1\" for backup during rebonding; &2."},
    {"CI", 91, "CI_EBOND_NCREATE", "Unable to create backup file \"&1\"; &2."},
    {"CI", 92, "CI_EBOND_NCOPY", "Failure during copy of \"&1\" into &3; &2."},
    {"CI", 93, "CI_EBLACKSTRING_CHECKSUM", "Data integrity check for the contents in the IMK file failed"},
    {"CI", 94, "CI_EBLACKSTRING_OPEN", "Failed to open file \"&1\""},
    {"CI", 95, "CI_EBLACKSTRING_READ", "Failed to read from file \"&1\""},
    {"CI", 96, "CI_EBLACKSTRING_CONTEXT", "While creating the context"},
    {"CI", 97, "CI_EBLACKSTRING_NULL_CONTEXT", "Null cryptographic context unsupported"},
    {"CI", 98, "CI_EBLACKSTRING_INVALID_OP", "Invalid operation for this type of object"},
    {"CI", 99, "CI_EBLACKSTRING_NEWER_IMK", "Unable to read IMK from file: &1 due to; version of the IMK is later than currently supported."},
    {"CI", 100, "CI_EREBOND_STOP", "dv_service failed to stop the services having the pattern &1 in their command line"},
    {"CI", 101, "CI_EREBOND_START", "dv_service failed to start the services having the pattern &1 in their command line"},
    {"CI", 102, "CI_EREBOND_EDIT", "dv_edit failed to rebond"},
    {"CI", 103, "CI_REBOND_WAIT", "Waiting for all the services with the pattern &1 in their command line to stop..."},
    {"CI", 104, "CI_EREBOND_BOND", "dv_bond failed to rebond"},
    {"CI", 105, "CI_EREBOND_NEW", "dv_bond failed to recreate"},
    {"CI", 106, "CI_REBOND_STARTING", "Starting all the stopped services having the pattern &1 in their command line..."},
    {"CI", 107, "CI_REBOND_STOPPING", "Stopping all the services having the  pattern &1 in their command line..."},
    {"CI", 108, "CI_REBOND_REBONDING", "Rebonding the IMK..."},
    {"CI", 109, "CI_REBOND_EDITING", "Rebonding the password files..."},
    {"CI", 110, "CI_REBOND_EDITING_EXTRA", "Rebonding user specified file \"&1\"."},
    {"CI", 111, "CI_REBOND_PINGING", "Pinging dv_serviced..."},
    {"CI", 112, "CI_REBOND_FALLBACK", "Failed to re-bond the password files, reverting to the old IMK"},
    {"CI", 113, "CI_EREBOND_WHILE", "While trying to &1"},
    {"CI", 114, "CI_EREBOND_ABORT", "Aborting re-bond on user's request..."},
    {"CI", 115, "CI_EREBOND_BASEDIR", "Value of --basedir should be an absolute path"},
    {"CI", 116, "CI_EREBOND_RECREATE", "Trying to re-create an already existing IMK at: &1. Please contact DORVIK technical support."},
    {"CI", 117, "CI_EREBOND_NABSOLUTE", "User specified file, \"&1\", must be an absolute file specification.  Rebonding aborted."},
    {"CI", 118, "CI_EREBOND_WITHIN", "User specified file, \"&1\", is within DV_SITEMOD, \"&2\", and hence is an invalid entry.  Rebonding aborted."},
    {"CI", 119, "CI_EREBOND_CANONICAL", "Unable to get the canonical form of \"&1\".  Either the file does not exist or the path is incorrect.  Rebonding aborted."},
    {"CI", 120, "CI_EREBOND_CANONICAL2", "Unable to get the canonical form of \"&1\".  The path is incorrect.  Rebonding aborted."},
    {"CI", 121, "CI_EREBOND_NEXIST", "User specified file, \"&1\", does not exist.  Rebonding aborted."},
    {"CI", 122, "CI_PROT_ERANGE", "Data value out of range"},
    {"CI", 123, "CI_THREAD_HOLDLOCKS", "Thread '&1' exit while holding one or more locks."},
    {"CI", 124, "CI_ETHREAD_TSD", "While executing thread-specific destructor; '&1'."},
    {"CI", 125, "CI_ENOCRYPTCONF", "Cryptographic context not yet initialized."},
    {"CI", 126, "CI_ECRYPTCONFEXISTS", "Cryptographic context already initialized."},
    {"CI", 127, "CI_ECRYPTDEMOTE", "Cannot demote encrypted value '&1' to cleartext."},
    {"CI", 128, "CI_EDECRYPT", "Cannot decrypt."},
    {"CI", 129, "CI_EBOND_UNSUPPORTED", "Argument value required."},
    {"CI", 130, "CI_BAD_IPV4_ADDRESS", "Unparsable IPv4 address string (&1)."},
    {"CI", 131, "CI_BAD_IPV4_NODENAME", "Unresolvable IPv4 nodename (&1)."},
    {"CI", 132, "CI_BAD_IPV6_ADDRESS", "Unparsable IPv6 address string (&1)."},
    {"CI", 133, "CI_BAD_IP_ADDRESS", "Unparsable IP address string (&1)."},
    {"CI", 134, "CI_BAD_NODENAME", "Unresolvable IP nodename (&1)."},
    {"CI", 135, "CI_BAD_IPV6_NODENAME", "Unresolvable IPv6 nodename (&1)."},
    {"CI", 136, "CI_BAD_ADDRESS_FAMILY", "Unknown address family (&1)."},
    {"CI", 137, "CI_UNKNOWN_PTON_ERROR", "Unexpected return code (&1) from inet_pton()."},
    {"CI", 138, "CI_UNKNOWN_NTOP_ERROR", "Unexpected return code (&1) from inet_ntop()."},
    {"CI", 139, "CI_ADDRESS_BUFFER_TOO_SMALL", "Buffer too small to hold IPv6 address string (size=&1)."},
    {"CI", 140, "CI_IPV6_BAD_PREFIX", "IPv6 prefix size (&1) out of range [1, 128]."},
    {"CI", 141, "CI_IPV6_NOT_SUPPORTED", "IPv6 not supported by this version of Meridox."},
    {"CI", 142, "CI_IPV6_NOT_ENABLED", "IPv6 support not available on this operating system (drivers not loaded or no IPv6 addresses configured."},
    {"CI", 143, "CI_TMVE", "Too many variable expansions in \"&1\""},
    {"CI", 144, "CI_OUTOFBOUNDS", "Attempted to access an invalid index"},
    {"UCNF", 0, "UCNF_BADOPT", "Invalid value for option &1"},
    {"UCNF", 1, "UCNF_NFOUND", "File \"&1\" not found.  Check the file name or consider the --create option."},
    {"UCNF", 2, "UCNF_LOCATE", "Unable to locate file \"&1\" within &2"},
    {"UCNF", 3, "UCNF_FERROR", "Problem encountered copying file or directory structure"},
    {"UCNF", 4, "UCNF_TOOBIG", "File specification too long"},
    {"UCNF", 5, "UCNF_NEXEC", "Unable to execute \"&1 \".  &2"},
    {"UCNF", 6, "UCNF_NFORK", "Unable to fork for edit:  &1"},
    {"UCNF", 7, "UCNF_NWRITE", "File \"&1\" is read only.  Check file permissions and ownership."},
    {"UCNF", 8, "UCNF_NCLONEDIR", "Unable to load program dv_cloneDir needed to create local directory structure"},
    {"UCNF", 9, "UCNF_ECLONEDIR", "Unable to create local directory structure"},
    {"UCNF", 10, "UCNF_DIRACC", "Unable to access directory \"&1\"; &2"},
    {"UCNF", 11, "UCNF_NACCESS", "Unable to access file \"&1\"; &2"},
    {"UCNF", 12, "UCNF_NCREATE", "Unable to create file \"&1\"; &2"},
    {"UCNF", 13, "UCNF_NCREATE2", "Unable to copy file \"&1\" into local; &2"},
    {"UCNF", 14, "UCNF_NCREATE3", "Unable to create file \"&1\" during post processing; &2.  File may not be encrypted."},
    {"UCNF", 15, "UCNF_NCOPYSRC", "Unable to open file \"&1\" for reading; &2"},
    {"UCNF", 16, "UCNF_NCOPY", "Failure during copy of \"&1\" into &3; &2"},
    {"UCNF", 17, "UCNF_NEXIST", "Unable to open \"&1\" for post processing.  File may not be encrypted."},
    {"UCNF", 18, "UCNF_NEXIST2", "Unable to open \"&1\" during post processing; &2.  File may not be encrypted."},
    {"UCNF", 19, "UCNF_EBADFIELDNO", "Encrypt field number \"&1\" invalid.  File may not be encrypted."},
    {"UCNF", 20, "UCNF_NRENAME", "Unable to rename file \"&1\" to \"&2\" during post processing; &3.  File may not be encrypted."},
    {"UCNF", 21, "UCNF_INTEGRITYCHECK", "File \"&1\" integrity check failed or \"#encryption check\" line missing."},
    {"AUTH", 0, "AUTH_CREDVALID", "Credentials Valid"},
    {"AUTH", 1, "AUTH_ENOTAUTHENTICATED", "Unable to authenticate"},
    {"AUTH", 2, "AUTH_EINVALID_CLT", "Invalid arguments used with client authority"},
    {"AUTH", 3, "AUTH_EINVALID_SRV", "Invalid arguments used with server authority"},
    {"AUTH", 4, "AUTH_EBADMESSAGE", "Within &1 Received invalid message \"&2\" from &3"},
    {"AUTH", 5, "AUTH_STREAMFAILURE", "Due to stream failure, unsuccessful login to &1: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 6, "AUTH_STREAMFAILCLT", "Unable to get credentials due to stream failure"},
    {"AUTH", 7, "AUTH_BADMESSAGE_NAUTH", "Due to invalid message, unsuccessful login to &1: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 8, "AUTH_BADMESSAGELEN", "Within &1 received invalid message too few components \"&2\" from &3"},
    {"AUTH", 9, "AUTH_EBADMESSAGE_AUTH", "Authority received invalid message"},
    {"AUTH", 10, "AUTH_EBADLOGINPRIV", "Unsuccessful login to &1 invalid privilege: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 11, "AUTH_GENERICMSG", "&1"},
    {"AUTH", 12, "AUTH_EBADLOGIN", "Unsuccessful login to &1: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 13, "AUTH_EBADLOGINSYS", "Unsuccessful <SYS> login to &1: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 14, "AUTH_ESUCCESS", "Successful login to &1: From &2 pid=&3 User=&4 Ip=&5 login name=&6"},
    {"AUTH", 15, "AUTH_UCANCEL", "User cancel during prompt input"},
    {"AUTH", 16, "AUTH_EPROMPT", "&1's Password: "},
    {"AUTH", 17, "AUTH_EUSERPROMPT", "Server &1 User: "},
    {"AUTH", 18, "AUTH_ELOGUNKNOWN", "&1 received unknown log message.  Message \"&2\" from &3."},
    {"AUTH", 19, "AUTH_ECMDOPEN", "Unable to launch \"&1\" &2"},
    {"AUTH", 20, "AUTH_EAUTHSPEC", "Invalid authority specification \"&1\" no \"&2\"."},
    {"AUTH", 21, "AUTH_NOACCESSPROG", "Unable to find authority program \"&1\". Search path: \"&2\" \"&3\"."},
    {"AUTH", 22, "AUTH_EPROGFS", "Invalid program file specification. Search path \"&1\" \"&2\" \"&3\"."},
    {"AUTH", 23, "AUTH_EWRITESTREAM", "While &1 was writing to \"&2\" encountered error: &3"},
    {"AUTH", 24, "AUTH_EREADSTREAM", "While &1 was reading from \"&2\" encountered error: &3"},
    {"AUTH", 25, "AUTH_EBADFNAMED", "&1"},
    {"AUTH", 26, "AUTH_EBADFNAMEDEFAULT", "&1, search list \"&2\", \"&3\", \"&4\"."},
    {"AUTH", 27, "AUTH_ECANTASK", "Only authentication required <PROMPT> and unable to <PROMPT>"},
    {"AUTH", 28, "AUTH_ECANTASKDEF", "Default (no file) authentication requires <PROMPT> and unable to prompt"},
    {"AUTH", 29, "AUTH_ENOOPEN", "Unable to open client file &1 - &2"},
    {"AUTH", 30, "AUTH_ENOOPEN_SRV", "Unable to open server file &1 - &2"},
    {"AUTH", 31, "AUTH_EBADLOCALUSER", "Invalid file format &1:&2 user name"},
    {"AUTH", 32, "AUTH_EBADSERVER", "Invalid file format &1:&2 server"},
    {"AUTH", 33, "AUTH_EBADSENDUSER", "Invalid file format &1:&2 remote user name"},
    {"AUTH", 34, "AUTH_EBADSENDPW", "Invalid file format &1:&2 password"},
    {"AUTH", 35, "AUTH_EBADSENDPWENCR", "Password improperly encrypted in '&1' at &2"},
    {"AUTH", 36, "AUTH_EBADPRIV", "Invalid file format &1:&2 privileges"},
    {"AUTH", 37, "AUTH_ELOGON_TYPE_NOT_GRANTED", "Unsuccessful <SYS> login (user needs network logon rights) to &1: From &2 &3 pid=&4 IP=&5 &6"},
    {"AUTH", 38, "AUTH_EPRIVILEGE_NOT_HELD", "Unable to authenticate <SYS>, Authentication needs \"act as part of operating system\" right\n"},
    {"AUTH", 39, "AUTH_ENOTCLIENT", "Server only authority used in client context"},
    {"AUTH", 40, "AUTH_ENOTSERVER", "Client only authority used in server context"},
    {"AUTH", 41, "AUTH_INVALIDECODE", "Unknown error message code \"&1\" received from &2 authority"},
    {"AUTH", 42, "AUTH_EUNKNOWNMSG", "Authority &1 sent unknown message \"&2\""},
    {"AUTH", 43, "AUTH_EUNKNOWNATAUTH", "Authority &2 received unknown message \"&1\" from &3"},
    {"AUTH", 44, "AUTH_ENOVALIDATEAUTH", "Ability to authenticate credentials disabled.  Check that an AUTHENTICATE authority has been specified"},
    {"MAPP", 0, "MAPP_EPARSE", "Problem encountered by CI_ManagedApp parsing message from dv_serviced."},
    {"MAPP", 1, "MAPP_EUNKNOWNCMD", "Command specified \"&1\" unknown."},
    {"MAPP", 2, "MAPP_NOSTATUS", "No application status available."},
    {"MAPP", 3, "MAPP_ENOCOMMAND", "No command specified but <END> encountered."},
    {"MAPP", 4, "MAPP_USAGELOGROTATE", "Usage: logrotate [logname].  Extra arguments were specified."},
};

dv_err_t tableBase(const char *table)
{
    if (strcmp(table, "CI") == 0)
        return CI_ERRBASE_CI;
    if (strcmp(table, "UCNF") == 0)
        return CI_ERRBASE_UCNF;
    if (strcmp(table, "AUTH") == 0)
        return CI_ERRBASE_AUTH;
    return CI_ERRBASE_MAPP;
}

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

TEST(ClassLibraryErrorTables, EveryEntryHasItsNameAndText)
{
    EXPECT_EQ(sizeof kEntries / sizeof kEntries[0],
              size_t{CI_ERRCOUNT_CI + CI_ERRCOUNT_UCNF + CI_ERRCOUNT_AUTH + CI_ERRCOUNT_MAPP});
    for (const Entry &e : kEntries) {
        dv_err_t number = tableBase(e.table) + e.index;
        const char *table = nullptr;
        const char *name = nullptr;
        const char *text = nullptr;
        ASSERT_TRUE(dv_si_get_error_info(number, &table, &name, &text, nullptr)) << e.name;
        EXPECT_STREQ(table, e.table) << e.name;
        EXPECT_STREQ(name, e.name) << e.table << " " << e.index;
        EXPECT_EQ(std::string(text), std::string(e.text)) << e.name;
        EXPECT_EQ(std::string(dv_si_strerror(number)), std::string(e.text)) << e.name;
    }
    EXPECT_EQ(std::string(dv_si_strerror(51456 + 36)), "Object is closed");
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

// The Java bridge's two tables, every row as the tables are written.
namespace {

struct BridgeRow {
    dv_err_t number;
    const char *table;
    const char *name;
    const char *text;
};

const BridgeRow kBridgeRows[] = {
    {10849536, "JVM", "JVM_EBADARGS",
     "Error in CI_JavaArgs constructor"},
    {10849537, "JVM", "JVM_EWRONGNARGS",
     "Signature needs &1 args but &2 were passed"},
    {10849538, "JVM", "JVM_EBADBOOL",
     "Unknown value \"&1\" passed for a Boolean"},
    {10849539, "JVM", "JVM_EBADBYTE",
     "Byte value &1 out of range [-128,127]"},
    {10849540, "JVM", "JVM_EBADCHAR",
     "Java char &1 value out of range (>0xFFFF)"},
    {10849541, "JVM", "JVM_EBADSHORT",
     "Java short value &1 out of range [-32768,32767]"},
    {10849542, "JVM", "JVM_EBADINT",
     "Java int value &1 exceeds 32 bits"},
    {10849543, "JVM", "JVM_EBADSIGPAREN",
     "Invalid signature \"&1\", must be parenthesized"},
    {10849544, "JVM", "JVM_EBADOBJTYPE",
     "Invalid object type \"&1\" in signature \"&2\""},
    {10849545, "JVM", "JVM_ENOJAVA",
     "Java Virtual Machine support not enabled"},
    {10849546, "JVM", "JVM_ENOENVVAR",
     "Environment variable &1 not found.  Could not be passed to Java Virtual Machine."},
    {10849547, "JVM", "JVM_ENOJARFILE",
     "Archive file &1 not found"},
    {10849548, "JVM", "JVM_EJNOCREATE",
     "Unable to create Java Virtual Machine"},
    {10849549, "JVM", "JVM_ECANTATTACH",
     "JVM unable to attach thread"},
    {10849550, "JVM", "JVM_ENULLGLOBAL",
     "JNI's NewGlobalRef returned a NULL object"},
    {10849551, "JVM", "JVM_EAFFMISMATCH",
     "Thread affinity mismatch, &1"},
    {10849552, "JVM", "JVM_EBADMACH",
     "Java Virtual Machine not valid, \"&1\""},
    {10849553, "JVM", "JVM_EBADHOME",
     "Environment variable DV_JAVAHOME or DV_JAVA specified but not both.  Both must be specified or neither specified.  Unable to launch Java Virtual Machine."},
    {10849554, "JVM", "JVM_ENOHOME",
     "Unable to set property \"java.home\" - check BASEDIR/dorvik/jre"},
    {10849555, "JVM", "JVM_ECLASSLOADER",
     "While attempting to set ClassLoader for non-Primary thread,"},
    {10849556, "JVM", "JVM_ENOCLASS",
     "Can't find class &1"},
    {10849557, "JVM", "JAVA_ENULLMID",
     "JNI methodID is null while calling &1"},
    {10849558, "JVM", "JAVA_EMETHFULLNAMEFAIL",
     "Failed retrieving the full name of the method with id &2 for class &1."},
    {672497920, "JAVA", "JAVA_EINVOKEFAIL",
     "Java exception during invocation of &1"},
    {672497921, "JAVA", "JAVA_EAPPLYEXC",
     "Java exception Applying Class \"&1\", method \"&2\" with signature \"&3\""},
    {672497922, "JAVA", "JAVA_EINVOKEEXC",
     "Java exception invoking Class \"&1\", method \"&2\" with signature \"&3\" failed"},
    {672497923, "JAVA", "JAVA_EMIDEXC",
     "Java exception invoking \"&1\""},
    {672497924, "JAVA", "JAVA_EINVOKEEXC1",
     "Java exception in InvokeMethod for Class \"&1\""},
    {672497925, "JAVA", "JAVA_ECLASSNOTFND",
     "Unable to find class \"&1\""},
    {672497926, "JAVA", "JAVA_EFIELDNOTFND",
     "Unable to find field \"&1\" with signature \"&2\""},
    {672497927, "JAVA", "JAVA_ENOTINSTANCE",
     "\"&1\" is not an instance of class \"&2\""},
    {672497928, "JAVA", "JAVA_EOBJNULL",
     "Object is NULL in CI_JVM_Object constructor"},
    {672497929, "JAVA", "JAVA_ECREATNOMETHOD",
     "Java exception occurred in object creation:  Unable to find method \"&2\" for Class \"&1\" with signature \"&3\""},
    {672497930, "JAVA", "JAVA_ENOMETHOD",
     "Unable to find method \"&2\" of class \"&1\" with signature \"&3\""},
    {672497931, "JAVA", "JAVA_ENOSTATICMETHOD",
     "Unable to find static method \"&2\" of class \"&1\" with signature \"&3\""},
    {672497932, "JAVA", "JAVA_ECANTCREAT",
     "Unable to create object with Class \"&1\", signature \"&2\""},
    {672497933, "JAVA", "JAVA_ECANTCREATST",
     "Unable to create object using static method"},
    {672497934, "JAVA", "JAVA_ECANTCREATM",
     "JVM exception occurred in object creation:  Unable to create object with Class \"&1\", Method \"&2\", signature \"&3\""},
    {672497935, "JAVA", "JAVA_ECNSTARRSTR",
     "Can't construct a CI_JVM_ArrayString"},
    {672497936, "JAVA", "JAVA_ECNSTRARR",
     "Can't construct Java array of \"&1\""},
    {672497937, "JAVA", "JAVA_ECNSTSTR",
     "Can't construct a Java string from \"&1\""},
    {672497938, "JAVA", "JAVA_ECNSTSTRJ",
     "Can't construct a Java string from a passed Java object"},
    {672497939, "JAVA", "JAVA_EIDXOOB",
     "Java object array index &1 out of bounds [0-&2]"},
    {672497940, "JAVA", "JAVA_EGETOBJARRELMEXC",
     "Java exception during GetObjectArrayElement, &1 &2"},
    {672497941, "JAVA", "JAVA_ESETOBJARRELMEXC",
     "Java exception during SetObjectArrayElement, &1 &2"},
    {672497942, "JAVA", "JAVA_EGETCLSNMEXC",
     "Java exception during CI_JVM_Object::getClassName"},
    {672497943, "JAVA", "JAVA_EXCEPTION",
     "While invoking \"&1\", with reason: \"&2\" and stack trace:\n&3"},
    {672497944, "JAVA", "JAVA_ENOREASON",
     "No reason given."},
    {672497945, "JAVA", "JAVA_ENOTRACE",
     "No stack trace available."},
    {672497946, "JAVA", "JAVA_EINVAL",
     "Invalid argument(s): \"&1\""},
    {672497947, "JAVA", "JAVA_EGETSTRING",
     "Cannot obtain character from a Java string object"},
    {672497948, "JAVA", "JAVA_NJNI",
     "CI_JVM primary not started.  Unable to create CI_JVM from JNI call."},
    {672497949, "JAVA", "JAVA_ETIJ",
     "Failed to throw a Java exception with message: '&1'."},
};

} // namespace

TEST(JavaBridgeErrorTables, EveryRowAsWritten)
{
    EXPECT_EQ(sizeof kBridgeRows / sizeof kBridgeRows[0], size_t{23 + 30});
    for (const BridgeRow &r : kBridgeRows) {
        const char *table = nullptr;
        const char *name = nullptr;
        const char *text = nullptr;
        ASSERT_TRUE(dv_si_get_error_info(r.number, &table, &name, &text, nullptr)) << r.name;
        EXPECT_STREQ(table, r.table) << r.name;
        EXPECT_STREQ(name, r.name) << r.number;
        EXPECT_EQ(std::string(text), std::string(r.text)) << r.name;
        EXPECT_EQ(std::string(dv_si_strerror(r.number)), std::string(r.text)) << r.name;
        EXPECT_EQ(dv_si_error_number(r.name), r.number) << r.name;
    }
    // The bases and the ends of both tables.
    char buf[DV_ERR_TABLE_NAME_LEN];
    EXPECT_STREQ(dv_si_error_table_name(10849536, buf), "JVM");
    EXPECT_STREQ(dv_si_error_table_name(672497920, buf), "JAVA");
    EXPECT_EQ(DV_ERR_FACILITY(0, 'J', 'V', 'M'), 10849536);
    EXPECT_EQ(DV_ERR_FACILITY('J', 'A', 'V', 'A'), 672497920);
    EXPECT_FALSE(dv_si_get_error_info(10849536 + 23, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(dv_si_get_error_info(672497920 + 30, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(JVM_EBADARGS, 10849536);
    EXPECT_EQ(JAVA_EMETHFULLNAMEFAIL, 10849558);
    EXPECT_EQ(JAVA_EINVOKEFAIL, 672497920);
    EXPECT_EQ(JAVA_ETIJ, 672497949);
}
