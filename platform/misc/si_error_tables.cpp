// Message tables of the portability layer's own facilities, and the names
// of the system's error numbers. One row per entry; the texts are the
// system's own and must stay exactly as they are.
#include <errno.h>
#include <stddef.h>
#include <stdio.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_syslog.h"
#include "misc/si_error_internal.h"

#define DV_ROW_NAME(sym, text) #sym,
#define DV_ROW_TEXT(sym, text) text,
#define DV_ROW_NUM(sym, text) sym,
#define DV_GAP_NAME(i) nullptr,
#define DV_GAP_TEXT(i) nullptr,
#define DV_GAP_NUM(i) DV_ERRBASE_A1 + (i),

namespace {

// Every row's constant must be its table's base plus its position.
template <size_t N>
constexpr bool rows_in_place(const dv_err_t (&nums)[N], dv_err_t base)
{
    for (size_t i = 0; i < N; ++i)
        if (nums[i] != (dv_err_t)((uint32_t)base + i))
            return false;
    return true;
}


// RTLD: module and program loading
#define DV_RTLD_TABLE(R) \
    R(SI_EBADPATH, "Module names cannot contain a path separator") \
    R(SI_ENOEXTENSION, "Module names cannot contain a file extension") \
    R(SI_ENOTPROG, "Not a program module") \
    R(SI_ELOADERR, "Dynamic loader error") \
    R(SI_EUNLOADERR, "Library unload error")

const char *const rtld_names[] = { DV_RTLD_TABLE(DV_ROW_NAME) };
const char *const rtld_msgs[] = { DV_RTLD_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t rtld_nums[] = { DV_RTLD_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(rtld_nums, DV_ERRBASE_RTLD), "RTLD rows out of place");
static_assert(sizeof rtld_msgs / sizeof rtld_msgs[0] == 5, "RTLD size");

// DNS: name resolution and addresses
#define DV_DNS_TABLE(R) \
    R(SI_EADDRFORMAT, "Invalid numeric IP address or port") \
    R(SI_EHOST_NOT_FOUND, "Unknown host [authoritative]") \
    R(SI_ETRY_AGAIN, "Host name/address lookup failure [non-authoritative]") \
    R(SI_ENO_RECOVERY, "Unrecoverable name server error") \
    R(SI_ENO_ADDRESS, "No address associated with name") \
    R(SI_EUNKNOWN_CODE, "Undecodeable resolver error code") \
    R(SI_DNS_INTERNAL, "Internal error: bad parameter passed to dns implemention function") \
    R(SI_EAFNOSUPPORT, "Address family not supported by this implementation") \
    R(SI_WSANOTINITIALISED, "Winsock error: A successful WSAStartup must occur before using this function") \
    R(SI_WSAENETDOWN, "Winsock error: The network subsystem has failed") \
    R(SI_WSAEINPROGRESS, "Winsock error: A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a callback function") \
    R(SI_WSAEINTR, "Winsock error: The (blocking) call was canceled through WSACancelBlockingCall") \
    R(SI_WSASYSNOTREADY, "Winsock error: The underlying network subsystem is not ready for network communication") \
    R(SI_WSAVERNOTSUPPORTED, "Winsock error: The version of Windows Sockets support requested is not provided by this particular Windows Sockets implementation") \
    R(SI_WSAEPROCLIM, "Winsock error: Limit on the number of tasks supported by the Windows Sockets implementation has been reached") \
    R(SI_DNS_WSAEFAULT, "Winsock error:  sa parameter is NULL or the salen parameter is less than: the length required for the size of sockaddr_in structure for IPv4 or the sockaddr_in6 structure for IPv6.") \
    R(SI_ADDRUNACCEPTABLE, "Connections from the address cannot be accepted") \
    R(SI_ECANTRESNOMEM, "Can't resolve hostname \"%.100s\" with %u bytes, giving up on it") \
    R(SI_EAI_AGAIN, "The name could not be resolved at this time.  Future attempts may succeed.") \
    R(SI_EAI_BADFLAGS, "The flags parameter had an invalid value.") \
    R(SI_EAI_FAIL, "A non-recoverable error occurred when attempting to resolve the name.") \
    R(SI_EAI_FAMILY, "The address family was not recognized (EAI_FAMILY).") \
    R(SI_EAI_MEMORY, "There was a memory allocation failure when trying to allocate storage for the return value.") \
    R(SI_EAI_NONAME, "The name does not resolve for the supplied parameters.") \
    R(SI_EAI_OVERFLOW, "An argument buffer overflowed.") \
    R(SI_EAI_SERVICE, "The service passed was not recognized for the specified socket type.") \
    R(SI_EAI_SOCKTYPE, "The intended socket type was not recognized.") \
    R(SI_EAI_SYSTEM, "An unspecified system error occurred.")

const char *const dns_names[] = { DV_DNS_TABLE(DV_ROW_NAME) };
const char *const dns_msgs[] = { DV_DNS_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t dns_nums[] = { DV_DNS_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(dns_nums, DV_ERRBASE_DNS), "DNS rows out of place");
static_assert(sizeof dns_msgs / sizeof dns_msgs[0] == 28, "DNS size");

// PIPE: named pipes
#define DV_PIPE_TABLE(R) \
    R(PIPE_ENOENVPIPEDIR, "Environment variable DV_PIPEDIR not set or invalid; using /tmp") \
    R(PIPE_EPIPETOOLONG, "Named pipe's pathname exceeded the system limit") \
    R(PIPE_EPIPEBADDIR, "Couldn't access named pipe base directory ") \
    R(PIPE_EBROKEN_PIPE, "Pipe has been shut down") \
    R(PIPE_EBAD_PIPE, "The pipe state is invalid") \
    R(PIPE_EPIPE_BUSY, "All pipe instances are busy") \
    R(PIPE_ENO_DATA, "The pipe is being closed") \
    R(PIPE_EPIPE_NOT_CONNECTED, "No process is on the other end of the pipe") \
    R(PIPE_EPIPE_LISTENING, "Waiting for a process to open the other end of the pipe")

const char *const pipe_names[] = { DV_PIPE_TABLE(DV_ROW_NAME) };
const char *const pipe_msgs[] = { DV_PIPE_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t pipe_nums[] = { DV_PIPE_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(pipe_nums, DV_ERRBASE_PIPE), "PIPE rows out of place");
static_assert(sizeof pipe_msgs / sizeof pipe_msgs[0] == 9, "PIPE size");

// MISC: miscellany, thread lock tables, local authentication
#define DV_MISC_TABLE(R) \
    R(MISC_ENOVERSION, "No version information available") \
    R(MISC_ENOTRACEBACK, "Stack traceback unavailable, at %s:%d") \
    R(MISC_ETZTOOLONG, "Can't save TZ - more than %d characters long") \
    R(MISC_ENOMEM, "Out of memory; check ulimit, swap space, kernel memory parameters") \
    R(MISC_ENOMEM_SZ, "Can't allocate %u bytes; check ulimit, swap space, kernel memory parameters") \
    R(MISC_ENOERRNUMBER, "No error number corresponds to the given error name") \
    R(MISC_TEST_, "Test message") \
    R(MISC_AYB, "All your base are belong to us!") \
    R(THREAD_EDEFAULTBIGGER, "DV_STACK_MIN value of %d bytes is less then default of %d; ignored") \
    R(THREAD_ENOSETSTACKSIZE, "Can't set stack size; DV_STACK_MIN ignored") \
    R(THREAD_ELOCKHELD, "Thread exit while holding at least one lock") \
    R(THREAD_ELOCKTBLFULL, "Thread lock table full, %d entries") \
    R(AUTX_ENOTAUTHENTICATED, "Unable to authenticate") \
    R(AUTX_ENOVALIDID, "The User ID obtained by the current thread is invalid.") \
    R(AUTX_ENOTTTY, "Prompt not possible, not a terminal") \
    R(MISC_WIN32_EVENTLOG_ERROR, "Unable to send event %d to win32 event log: '%s'") \
    R(MISC_ENOTKILLED, "Process still running after soft kill") \
    R(MISC_EBADDV_FORCE_VAR, "The value (%.40s) of %s is not a valid pattern; ignoring it") \
    R(MISC_EOF, "End of file") \
    R(MISC_EFIXED_DRIVE, "Fixed drive required") \
    R(MISC_ETRUNCATED, "The result was truncated") \
    R(MISC_ENOLOADZEDAVU, "Couldn't load clsapi:  %s (%s)") \
    R(MISC_NORMAL, "Normal successful completion")

const char *const misc_names[] = { DV_MISC_TABLE(DV_ROW_NAME) };
const char *const misc_msgs[] = { DV_MISC_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t misc_nums[] = { DV_MISC_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(misc_nums, DV_ERRBASE_MISC), "MISC rows out of place");
static_assert(sizeof misc_msgs / sizeof misc_msgs[0] == 23, "MISC size");

// JVMI: embedded Java VM
#define DV_JVMI_TABLE(R) \
    R(JVMI_ENOCREATE, "JVM library does not contain JNI_CreateJavaVM") \
    R(JVMI_ECREATE, "JNI_CreateJavaVM failed") \
    R(JVMI_ECLASSNFND, "Class not found") \
    R(JVMI_EMETHODNFND, "Method not found") \
    R(JVMI_EXCEPTION, "Exception occurred")

const char *const jvmi_names[] = { DV_JVMI_TABLE(DV_ROW_NAME) };
const char *const jvmi_msgs[] = { DV_JVMI_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t jvmi_nums[] = { DV_JVMI_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(jvmi_nums, DV_ERRBASE_JVMI), "JVMI rows out of place");
static_assert(sizeof jvmi_msgs / sizeof jvmi_msgs[0] == 5, "JVMI size");

// SGNL: descriptions of received signals
#define DV_SGNL_TABLE(R) \
    R(SGNL_ESIG0, "Signal 0 (normal exit)") \
    R(SGNL_ESIGHUP, "Received signal SIGHUP: Hangup") \
    R(SGNL_ESIGINT, "Received signal SIGINT:  Interrupt") \
    R(SGNL_ESIGQUIT, "Received signal SIGQUIT") \
    R(SGNL_ESIGILL, "Received signal SIGILL:  Illegal instruction") \
    R(SGNL_ESIGTRAP, "Received signal SIGTRAP:  Trace trap") \
    R(SGNL_ESIGABRT, "Received signal SIGABRT:  Abort") \
    R(SGNL_ESIGEMT, "Received signal SIGEMT:  EMT instruction") \
    R(SGNL_ESIGFPE, "Received signal SIGFPE:  Floating point exception") \
    R(SGNL_ESIGKILL, "Received signal SIGKILL:  Killed") \
    R(SGNL_ESIGBUS, "Received signal SIGBUS:  Bus error") \
    R(SGNL_ESIGSEGV, "Received signal SIGSEGV:  Segmentation violation") \
    R(SGNL_ESIGSYS, "Received signal SIGSYS:  Bad argument to system call") \
    R(SGNL_ESIGPIPE, "Received signal SIG:  Write on a pipe with no one to read it") \
    R(SGNL_ESIGALRM, "Received signal SIGALRM:  Alarm clock") \
    R(SGNL_ESIGTERM, "Received signal SIGTERM:  Software termination signal from kill") \
    R(SGNL_ESIGUSR1, "Received signal SIGUSR1:  User defined signal 1") \
    R(SGNL_ESIGUSR2, "Received signal SIGUSR2:  User defined signal 2") \
    R(SGNL_ESIGXCPU, "Received signal SIGXCPU:  Exceeded cpu limit") \
    R(SGNL_ESIGXFSZ, "Received signal SIGEXFZ:  Exceeded file size limit") \
    R(SGNL_EOTHER_SIG, "Received unclassifiable signal")

const char *const sgnl_names[] = { DV_SGNL_TABLE(DV_ROW_NAME) };
const char *const sgnl_msgs[] = { DV_SGNL_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t sgnl_nums[] = { DV_SGNL_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(sgnl_nums, DV_ERRBASE_SGNL), "SGNL rows out of place");
static_assert(sizeof sgnl_msgs / sizeof sgnl_msgs[0] == 21, "SGNL size");

// A1: event-log messages (%1..%3 are insertion places)
#define DV_A1_TABLE(R, GAP) \
    R(EVLOG_GENERIC, "%1") \
    R(EVLOG_PROGRAM_ENTRY, "Starting DORVIK process %1 with executable '%2' and arguments '%3'") \
    R(EVLOG_PROGRAM_EXIT, "Exiting DORVIK process %1 started with executable '%2' and arguments '%3'") \
    R(EVLOG_PROGRAM_ABNORMAL_EXIT, "Exiting abnormally from DORVIK process %1 started with executable '%2' and arguments '%3'") \
    GAP(4) \
    R(EVLOG_REMOTE_SERVER_ERROR, "Error in communications with DORVIK server '%1'") \
    R(EVLOG_SERVER_ATTACH_ERROR, "Unable to initiate communications with DORVIK server '%1'")

const char *const a1_names[] = { DV_A1_TABLE(DV_ROW_NAME, DV_GAP_NAME) };
const char *const a1_msgs[] = { DV_A1_TABLE(DV_ROW_TEXT, DV_GAP_TEXT) };
constexpr dv_err_t a1_nums[] = { DV_A1_TABLE(DV_ROW_NUM, DV_GAP_NUM) };
static_assert(rows_in_place(a1_nums, DV_ERRBASE_A1), "A1 rows out of place");
static_assert(sizeof a1_msgs / sizeof a1_msgs[0] == 7, "A1 size");

// MAIN: standard options and program start-up
#define DV_MAIN_TABLE(R) \
    R(MAIN_EBADINIT, "Runtime initialization failed") \
    R(MAIN_EBADENV, " defined, but with illegal value; ignored -- ") \
    R(MAIN_EBADARGVAL, "Option %.100s has a missing, invalid, or ambiguous argument value") \
    R(MAIN_EBADIP, "\"%.100s\" is not resolvable to a valid IP address") \
    R(MAIN_EUSEIF, "Using interface %.100s") \
    R(MAIN_ERESAMBIG, "Name is ambiguous - it resolves to multiple addresses") \
    R(MAIN_ENOTINET, "Family is not Internet") \
    R(MAIN_EPORTFORBIDDEN, "Do not specify a port number") \
    R(MAIN_EEXCEPTION, "Internal error - uncaught or illegal exception!") \
    R(MAIN_ENODAEMON, "Program cannot daemonize; --daemon ignored") \
    R(MAIN_EERRDAEMONIZING, "Error attempting to daemonize; --daemon ignored") \
    R(MAIN_EMOREINFO, "For more information:") \
    R(MAIN_EBADOUTPUT, "Can't open output file %.100s; will write process default") \
    R(MAIN_EBADOPTS, "DV_MAIN_OPTIONS defined, but with an illegal value described above") \
    R(MAIN_ENOTSTD, "The following elements of DV_MAIN_OPTIONS are not standard options:") \
    R(MAIN_ELOGCONTINUE, "Closing this log file at %.100s; continuing in") \
    R(DVRK_EBADLOAD, "Could not load ") \
    R(DVRK_ESUBTHREADPROB, "Problem creating subthread to run ") \
    R(MAIN_EUSAGE, "Invalid command usage") \
    R(MAIN_ETRYHELP, "Try &1 --help") \
    R(MAIN_EOPTUNKNOWN, "Unknown option: &1") \
    R(MAIN_EOPTINVALID, "Invalid option: &1") \
    R(MAIN_EOPTOBSOLETE, "Obsolete option: &1; ignored") \
    R(MAIN_EOPTDEPRECATED, "Deprecated option: &1") \
    R(MAIN_EEXTRAARGS, "Extraneous argument(s): &1 ...") \
    R(MAIN_EOPTREQUIRED, "Missing required option: &1") \
    R(MAIN_EARGREQUIRED, "Missing required argument: &1") \
    R(MAIN_EOPTNOVALUE, "Missing required value for option: &1") \
    R(MAIN_EEXTRAVALUE, "Extraneous value: &1") \
    R(MAIN_EBADVALUE, "Illegal value: &1") \
    R(MAIN_EBADNUMBER, "Illegal number: &1") \
    R(MAIN_ECANTROLL, "Can't roll log file: %.200s") \
    R(MAIN_EBADENV2, "Incorrect value for environment variable &1") \
    R(MAIN_EATLEAST, "Specify a value of at least &1") \
    R(MAIN_ENOMORE, "Specify a value no more than &1") \
    R(MAIN_EUSINGVAL, "Using value &1")

const char *const main_names[] = { DV_MAIN_TABLE(DV_ROW_NAME) };
const char *const main_msgs[] = { DV_MAIN_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t main_nums[] = { DV_MAIN_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(main_nums, DV_ERRBASE_MAIN), "MAIN rows out of place");
static_assert(sizeof main_msgs / sizeof main_msgs[0] == 36, "MAIN size");

// STAT: operating-system statistics
#define DV_STAT_TABLE(R) \
    R(STAT_EOS, "Unable to obtain operating system statistics") \
    R(STAT_EKSTATOPEN, "Unable to obtain operating system statistics.")

const char *const stat_names[] = { DV_STAT_TABLE(DV_ROW_NAME) };
const char *const stat_msgs[] = { DV_STAT_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t stat_nums[] = { DV_STAT_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(stat_nums, DV_ERRBASE_STAT), "STAT rows out of place");
static_assert(sizeof stat_msgs / sizeof stat_msgs[0] == 2, "STAT size");

// BNUM: big numbers
#define DV_BNUM_TABLE(R) \
    R(SI_DIVIDE_BY_ZERO, "Dividing by zero") \
    R(SI_INVALID_BIGNUM, "The bignumber does not seem to be initialized properly.")

const char *const bnum_names[] = { DV_BNUM_TABLE(DV_ROW_NAME) };
const char *const bnum_msgs[] = { DV_BNUM_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t bnum_nums[] = { DV_BNUM_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(bnum_nums, DV_ERRBASE_BNUM), "BNUM rows out of place");
static_assert(sizeof bnum_msgs / sizeof bnum_msgs[0] == 2, "BNUM size");

// CRPT: crypto facade
#define DV_CRPT_TABLE(R) \
    R(CRYPTO_EINTERNAL, "Internal error") \
    R(CRYPTO_INVALID_MAGICNUMBER, "The cryptographic context was not initialized correctly") \
    R(CRYPTO_AES_INIT_FAILED, "Failed to initialize the context for AES algorithm") \
    R(CRYPTO_INVALID_DIRECTION, "Trying to use an interface ,\nnot intended for the direction specified in the context") \
    R(CRYPTO_AES_ENCRYPT_FAILED, "AES ecnryption failed") \
    R(CRYPTO_AES_DECRYPT_FAILED, "AES decryption failed") \
    R(CRYPTO_HASH_IN_ENCRYPT, "Invoking an function meant for encryption, using the context which was initialized for hashing purposes") \
    R(CRYPTO_HASH_IN_DECRYPT, "Invoking an function meant for decryption using the context which was initialized for hashing purposes") \
    R(CRYPTO_HASH_IN_HMAC, "Invoking an function meant for HMAC using the context which was initialized for hashing purposes") \
    R(CRYPTO_ENCRYPT_IN_HASH, "Invoking an function meant for hashing using the context which was initialized for encryption purposes") \
    R(CRYPTO_ENCRYPT_IN_HMAC, "Invoking an function meant for HMAC using the context which was initialized for encryption purposes") \
    R(CRYPTO_DECRYPT_IN_HASH, "Invoking an function meant for hashing using the context which was initialized for decryption purposes") \
    R(CRYPTO_DECRYPT_IN_HMAC, "Invoking an function meant for HMAC using the context which was initialized for decryption purposes") \
    R(CRYPTO_HMAC_IN_ENCRYPT, "Invoking an function meant for encryption using the context which was initialized for HMAC purposes") \
    R(CRYPTO_HMAC_IN_DECRYPT, "Invoking an function meant for decryption using the context which was initialized for HMAC purposes") \
    R(CRYPTO_HMAC_IN_HASH, "Invoking an function meant for hashing using the context which was initialized for HMAC purposes")

const char *const crpt_names[] = { DV_CRPT_TABLE(DV_ROW_NAME) };
const char *const crpt_msgs[] = { DV_CRPT_TABLE(DV_ROW_TEXT) };
constexpr dv_err_t crpt_nums[] = { DV_CRPT_TABLE(DV_ROW_NUM) };
static_assert(rows_in_place(crpt_nums, DV_ERRBASE_CRPT), "CRPT rows out of place");
static_assert(sizeof crpt_msgs / sizeof crpt_msgs[0] == 16, "CRPT size");

// Registers one table; a failure is logged and the process goes on.
dv_err_t register_table(const char *fn, const char *const *msgs,
                        const char *const *names, dv_err_t base, unsigned n)
{
    dv_err_t err = dv_si_error_messages(msgs, names, base, n);
    if (err != 0) {
        char fmt[80];
        snprintf(fmt, sizeof fmt, "%s: %%s", fn);
        dv_si_syslog(SI_LOG_WARNING, fmt, dv_si_strerror(err));
    }
    return err;
}

} // namespace

#define DV_TABLE_INIT(FAC, fac)                                              \
    extern "C" dv_err_t _dv_##FAC##_error_table_init(void)                  \
    {                                                                        \
        return register_table(__func__, fac##_msgs, fac##_names,             \
                              DV_ERRBASE_##FAC,                              \
                              (unsigned)(sizeof fac##_msgs / sizeof fac##_msgs[0])); \
    }

DV_TABLE_INIT(RTLD, rtld)
DV_TABLE_INIT(DNS, dns)
DV_TABLE_INIT(PIPE, pipe)
DV_TABLE_INIT(MISC, misc)
DV_TABLE_INIT(JVMI, jvmi)
DV_TABLE_INIT(SGNL, sgnl)
DV_TABLE_INIT(A1, a1)
DV_TABLE_INIT(MAIN, main)
DV_TABLE_INIT(STAT, stat)
DV_TABLE_INIT(BNUM, bnum)
DV_TABLE_INIT(CRPT, crpt)

extern "C" {
dv_bool_t _dv_RTLD_error_table_initializer_done = 0;
dv_bool_t _dv_DNS_error_table_initializer_done = 0;
dv_bool_t _dv_PIPE_error_table_initializer_done = 0;
dv_bool_t _dv_BNUM_error_table_initializer_done = 0;
dv_bool_t _dv_CRPT_error_table_initializer_done = 0;
dv_bool_t _dv_MAIN_error_table_initializer_done = 0;
dv_bool_t _dv_MISC_error_table_initializer_done = 0;
dv_bool_t _dv_JVMI_error_table_initializer_done = 0;
dv_bool_t _dv_SGNL_error_table_initializer_done = 0;
}

// Names, but no texts, for the system's numbers: the kernel-internal ones,
// then 1..125 ascending, each alias right after its first name.
si_error_pair si_error_system_names[] = {
    {"ERESTARTSYS", 512, 0},
    {"ERESTARTNOINTR", 513, 0},
    {"ERESTARTNOHAND", 514, 0},
    {"ENOIOCTLCMD", 515, 0},
    {"EBADHANDLE", 521, 0},
    {"ENOTSYNC", 522, 0},
    {"EBADCOOKIE", 523, 0},
    {"ENOTSUPP", 524, 0},
    {"ETOOSMALL", 525, 0},
    {"ESERVERFAULT", 526, 0},
    {"EBADTYPE", 527, 0},
    {"EJUKEBOX", 528, 0},
    {"EWOULDBLOCKIO", 530, 0},
    {"EPERM", EPERM, 0},
    {"ENOENT", ENOENT, 0},
    {"ESRCH", ESRCH, 0},
    {"EINTR", EINTR, 0},
    {"EIO", EIO, 0},
    {"ENXIO", ENXIO, 0},
    {"E2BIG", E2BIG, 0},
    {"ENOEXEC", ENOEXEC, 0},
    {"EBADF", EBADF, 0},
    {"ECHILD", ECHILD, 0},
    {"EAGAIN", EAGAIN, 0},
    {"EWOULDBLOCK", EWOULDBLOCK, 0},
    {"ENOMEM", ENOMEM, 0},
    {"EACCES", EACCES, 0},
    {"EFAULT", EFAULT, 0},
    {"ENOTBLK", ENOTBLK, 0},
    {"EBUSY", EBUSY, 0},
    {"EEXIST", EEXIST, 0},
    {"EXDEV", EXDEV, 0},
    {"ENODEV", ENODEV, 0},
    {"ENOTDIR", ENOTDIR, 0},
    {"EISDIR", EISDIR, 0},
    {"EINVAL", EINVAL, 0},
    {"ENFILE", ENFILE, 0},
    {"EMFILE", EMFILE, 0},
    {"ENOTTY", ENOTTY, 0},
    {"ETXTBSY", ETXTBSY, 0},
    {"EFBIG", EFBIG, 0},
    {"ENOSPC", ENOSPC, 0},
    {"ESPIPE", ESPIPE, 0},
    {"EROFS", EROFS, 0},
    {"EMLINK", EMLINK, 0},
    {"EPIPE", EPIPE, 0},
    {"EDOM", EDOM, 0},
    {"ERANGE", ERANGE, 0},
    {"EDEADLK", EDEADLK, 0},
    {"EDEADLOCK", EDEADLOCK, 0},
    {"ENAMETOOLONG", ENAMETOOLONG, 0},
    {"ENOLCK", ENOLCK, 0},
    {"ENOSYS", ENOSYS, 0},
    {"ENOTEMPTY", ENOTEMPTY, 0},
    {"ELOOP", ELOOP, 0},
    {"ENOMSG", ENOMSG, 0},
    {"EIDRM", EIDRM, 0},
    {"ECHRNG", ECHRNG, 0},
    {"EL2NSYNC", EL2NSYNC, 0},
    {"EL3HLT", EL3HLT, 0},
    {"EL3RST", EL3RST, 0},
    {"ELNRNG", ELNRNG, 0},
    {"EUNATCH", EUNATCH, 0},
    {"ENOCSI", ENOCSI, 0},
    {"EL2HLT", EL2HLT, 0},
    {"EBADE", EBADE, 0},
    {"EBADR", EBADR, 0},
    {"EXFULL", EXFULL, 0},
    {"ENOANO", ENOANO, 0},
    {"EBADRQC", EBADRQC, 0},
    {"EBADSLT", EBADSLT, 0},
    {"EBFONT", EBFONT, 0},
    {"ENOSTR", ENOSTR, 0},
    {"ENODATA", ENODATA, 0},
    {"ETIME", ETIME, 0},
    {"ENOSR", ENOSR, 0},
    {"ENONET", ENONET, 0},
    {"ENOPKG", ENOPKG, 0},
    {"EREMOTE", EREMOTE, 0},
    {"ENOLINK", ENOLINK, 0},
    {"EADV", EADV, 0},
    {"ESRMNT", ESRMNT, 0},
    {"ECOMM", ECOMM, 0},
    {"EPROTO", EPROTO, 0},
    {"EMULTIHOP", EMULTIHOP, 0},
    {"EDOTDOT", EDOTDOT, 0},
    {"EBADMSG", EBADMSG, 0},
    {"EOVERFLOW", EOVERFLOW, 0},
    {"ENOTUNIQ", ENOTUNIQ, 0},
    {"EBADFD", EBADFD, 0},
    {"EREMCHG", EREMCHG, 0},
    {"ELIBACC", ELIBACC, 0},
    {"ELIBBAD", ELIBBAD, 0},
    {"ELIBSCN", ELIBSCN, 0},
    {"ELIBMAX", ELIBMAX, 0},
    {"ELIBEXEC", ELIBEXEC, 0},
    {"EILSEQ", EILSEQ, 0},
    {"ERESTART", ERESTART, 0},
    {"ESTRPIPE", ESTRPIPE, 0},
    {"EUSERS", EUSERS, 0},
    {"ENOTSOCK", ENOTSOCK, 0},
    {"EDESTADDRREQ", EDESTADDRREQ, 0},
    {"EMSGSIZE", EMSGSIZE, 0},
    {"EPROTOTYPE", EPROTOTYPE, 0},
    {"ENOPROTOOPT", ENOPROTOOPT, 0},
    {"EPROTONOSUPPORT", EPROTONOSUPPORT, 0},
    {"ESOCKTNOSUPPORT", ESOCKTNOSUPPORT, 0},
    {"EOPNOTSUPP", EOPNOTSUPP, 0},
    {"ENOTSUP", ENOTSUP, 0},
    {"EPFNOSUPPORT", EPFNOSUPPORT, 0},
    {"EAFNOSUPPORT", EAFNOSUPPORT, 0},
    {"EADDRINUSE", EADDRINUSE, 0},
    {"EADDRNOTAVAIL", EADDRNOTAVAIL, 0},
    {"ENETDOWN", ENETDOWN, 0},
    {"ENETUNREACH", ENETUNREACH, 0},
    {"ENETRESET", ENETRESET, 0},
    {"ECONNABORTED", ECONNABORTED, 0},
    {"ECONNRESET", ECONNRESET, 0},
    {"ENOBUFS", ENOBUFS, 0},
    {"EISCONN", EISCONN, 0},
    {"ENOTCONN", ENOTCONN, 0},
    {"ESHUTDOWN", ESHUTDOWN, 0},
    {"ETOOMANYREFS", ETOOMANYREFS, 0},
    {"ETIMEDOUT", ETIMEDOUT, 0},
    {"ECONNREFUSED", ECONNREFUSED, 0},
    {"EHOSTDOWN", EHOSTDOWN, 0},
    {"EHOSTUNREACH", EHOSTUNREACH, 0},
    {"EALREADY", EALREADY, 0},
    {"EINPROGRESS", EINPROGRESS, 0},
    {"ESTALE", ESTALE, 0},
    {"EUCLEAN", EUCLEAN, 0},
    {"ENOTNAM", ENOTNAM, 0},
    {"ENAVAIL", ENAVAIL, 0},
    {"EISNAM", EISNAM, 0},
    {"EREMOTEIO", EREMOTEIO, 0},
    {"EDQUOT", EDQUOT, 0},
    {"ENOMEDIUM", ENOMEDIUM, 0},
    {"EMEDIUMTYPE", EMEDIUMTYPE, 0},
    {"ECANCELED", ECANCELED, 0},
};
const unsigned si_error_system_name_count =
    sizeof si_error_system_names / sizeof si_error_system_names[0];
static_assert(sizeof si_error_system_names / sizeof si_error_system_names[0] == 139,
              "system name table");
