// Identity of the process, switching users and checking passwords against
// the account databases.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <crypt.h>
#include <errno.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <shadow.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_security.h"
#include "dv_si_syslog.h"

namespace {

// Lookups give up growing their work buffer beyond this; a result of ERANGE
// from dv_si_setuser therefore always means an overlong name.
constexpr size_t kLookupBufferLimit = 1u << 20;
constexpr size_t kLoginLookupBuffer = 1024;

char actual_username[DV_SI_USERNAME_MAX + 1] = "?";

// Zero-initialised storage is a valid plain mutex, so the name can be read
// even before the component has started.
si_mutex_t auth_mutex = SI_MUTEX_INITIALIZER;
pthread_once_t auth_once = PTHREAD_ONCE_INIT;

void createAuthMutex()
{
    DV_SI_PANIC_IF(dv_si_mutex_init(&auth_mutex, nullptr) != 0);
}

class AuthLock {
public:
    AuthLock() { DV_SI_PANIC_IF(dv_si_mutex_lock(&auth_mutex) != 0); }
    ~AuthLock() { DV_SI_PANIC_IF(dv_si_mutex_unlock(&auth_mutex) != 0); }
    AuthLock(const AuthLock &) = delete;
    AuthLock &operator=(const AuthLock &) = delete;
};

// Work buffer of the reentrant account lookups; it may hold a password
// hash, so it is wiped before it is freed.
class WorkBuffer {
public:
    WorkBuffer() = default;
    ~WorkBuffer() { release(); }
    WorkBuffer(const WorkBuffer &) = delete;
    WorkBuffer &operator=(const WorkBuffer &) = delete;

    bool allocate(size_t n)
    {
        release();
        data_ = static_cast<char *>(malloc(n));
        size_ = data_ ? n : 0;
        return data_ != nullptr;
    }
    char *data() const { return data_; }
    size_t size() const { return size_; }

private:
    void release()
    {
        if (data_) {
            explicit_bzero(data_, size_);
            free(data_);
        }
        data_ = nullptr;
        size_ = 0;
    }

    char *data_ = nullptr;
    size_t size_ = 0;
};

size_t suggestedLookupBuffer()
{
    long n = sysconf(_SC_GETPW_R_SIZE_MAX);
    return n > 0 ? static_cast<size_t>(n) : kLoginLookupBuffer;
}

// Runs a reentrant lookup, doubling the work buffer while it reports ERANGE.
// Returns 0 with *found set, or null when there is no such entry.
template <typename Entry, typename Call>
dv_err_t lookup(Call call, size_t initial, Entry *entry, Entry **found,
                WorkBuffer &buf)
{
    size_t size = initial;
    for (;;) {
        *found = nullptr;
        if (!buf.allocate(size))
            return ENOMEM;
        int rc = call(entry, buf.data(), buf.size(), found);
        if (rc == 0 || rc == ENOENT) {
            if (rc == ENOENT)
                *found = nullptr;
            return 0;
        }
        if (rc != ERANGE)
            return rc;
        if (size >= kLookupBufferLimit)
            return ENOMEM;
        size *= 2;
    }
}

dv_err_t passwdByName(const char *name, size_t initial, passwd *entry,
                      passwd **found, WorkBuffer &buf)
{
    return lookup(
        [name](passwd *e, char *b, size_t n, passwd **r) {
            return getpwnam_r(name, e, b, n, r);
        },
        initial, entry, found, buf);
}

dv_err_t passwdByUid(uid_t uid, size_t initial, passwd *entry,
                     passwd **found, WorkBuffer &buf)
{
    return lookup(
        [uid](passwd *e, char *b, size_t n, passwd **r) {
            return getpwuid_r(uid, e, b, n, r);
        },
        initial, entry, found, buf);
}

dv_err_t shadowByName(const char *name, size_t initial, spwd *entry,
                      spwd **found, WorkBuffer &buf)
{
    return lookup(
        [name](spwd *e, char *b, size_t n, spwd **r) {
            return getspnam_r(name, e, b, n, r);
        },
        initial, entry, found, buf);
}

// Copies name into out (DV_SI_USERNAME_MAX + 1 bytes); ERANGE when too long.
dv_err_t copyName(const char *name, char *out)
{
    size_t len = strlen(name);
    if (len > DV_SI_USERNAME_MAX)
        return ERANGE;
    memcpy(out, name, len + 1);
    return 0;
}

// Whether the named account exists and has the given user id.
bool accountHasUid(const char *name, uid_t uid, dv_err_t *err)
{
    passwd entry;
    passwd *found;
    WorkBuffer buf;
    *err = passwdByName(name, kLoginLookupBuffer, &entry, &found, buf);
    return *err == 0 && found && found->pw_uid == uid;
}

// The login name: the controlling terminal's login when it is this real
// user's, then LOGNAME when it is, then "root" for uid 0, then the name of
// the real user id's account.
dv_err_t determineLoginName(char *out)
{
    uid_t ruid = getuid();
    dv_err_t err;

    char tty_login[DV_SI_USERNAME_MAX + 1];
    int rc = getlogin_r(tty_login, sizeof tty_login);
    if (rc == ERANGE)
        return ERANGE;
    if (rc == 0 && accountHasUid(tty_login, ruid, &err))
        return copyName(tty_login, out);

    const char *env = getenv("LOGNAME");
    if (env && *env && accountHasUid(env, ruid, &err))
        return copyName(env, out);

    if (ruid == 0)
        return copyName("root", out);

    passwd entry;
    passwd *found;
    WorkBuffer buf;
    err = passwdByUid(ruid, kLoginLookupBuffer, &entry, &found, buf);
    if (err)
        return err;
    if (!found)
        return AUTX_ENOVALIDID;
    return copyName(found->pw_name, out);
}

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guessed hash was right.
bool sameHash(const char *computed, const char *stored)
{
    size_t clen = strlen(computed);
    size_t slen = strlen(stored);
    unsigned char diff = clen != slen;
    for (size_t i = 0; i < slen; ++i) {
        unsigned char c = i < clen ? static_cast<unsigned char>(computed[i]) : 0;
        diff |= c ^ static_cast<unsigned char>(stored[i]);
    }
    return diff == 0;
}

// Hashes password with stored as its setting and compares. Called with the
// authentication lock held.
bool passwordMatches(const char *password, const char *stored)
{
    crypt_data *data = static_cast<crypt_data *>(calloc(1, sizeof(crypt_data)));
    if (!data)
        return false;
    const char *hash = crypt_r(password, stored, data);
    // libxcrypt reports failure with null or a text starting with '*'.
    bool ok = hash && hash[0] != '*' && hash[0] != '\0' && sameHash(hash, stored);
    explicit_bzero(data, sizeof(crypt_data));
    free(data);
    return ok;
}

} // namespace

extern "C" dv_err_t dv_si_local_authenticate_init(void)
{
    pthread_once(&auth_once, createAuthMutex);
    return dv_si_askuserpass_init();
}

extern "C" dv_err_t si_security_component_init(void)
{
    char name[DV_SI_USERNAME_MAX + 1];
    dv_err_t err = determineLoginName(name);
    if (err) {
        dv_si_syslog(SI_LOG_ERR, "Problem getting login name: %s",
                     dv_si_strerror(err));
        strcpy(name, "?");
    }
    dv_si_local_authenticate_init();
    AuthLock lock;
    strcpy(actual_username, name);
    return 0;
}

extern "C" dv_err_t dv_si_whoami(char *buf, size_t size)
{
    if (!buf)
        return EFAULT;
    AuthLock lock;
    size_t len = strlen(actual_username);
    if (len + 1 > size)
        return ERANGE;
    memcpy(buf, actual_username, len + 1);
    return 0;
}

extern "C" dv_err_t dv_si_getuserids(const char *user, uid_t *uid, gid_t *gid)
{
    if (!user)
        return EFAULT;
    passwd entry;
    passwd *found;
    WorkBuffer buf;
    AuthLock lock;
    dv_err_t err = passwdByName(user, suggestedLookupBuffer(), &entry, &found, buf);
    if (err)
        return err;
    if (!found)
        return AUTX_ENOTAUTHENTICATED;
    if (uid)
        *uid = found->pw_uid;
    if (gid)
        *gid = found->pw_gid;
    return 0;
}

extern "C" dv_err_t dv_si_setuser(const char *user)
{
    uid_t uid;
    gid_t gid;
    dv_err_t err = dv_si_getuserids(user, &uid, &gid);
    if (err)
        return err;

    // Groups first, while still allowed to change them: the account's own
    // supplementary groups replace the caller's (root's included).
    if (initgroups(user, gid) != 0)
        return errno;
    if (setgid(gid) != 0)
        return errno;
    if (setuid(uid) != 0)
        return errno;
    if (getgid() != gid || getegid() != gid || getuid() != uid || geteuid() != uid)
        return EPERM;

    AuthLock lock;
    return copyName(user, actual_username);
}

extern "C" dv_err_t dv_si_local_authenticate(const char *user, const char *password)
{
    if (!user || !password)
        return EFAULT;

    AuthLock lock;
    size_t initial = suggestedLookupBuffer();
    WorkBuffer buf;
    const char *stored = nullptr;

    spwd shadow;
    spwd *sfound;
    if (shadowByName(user, initial, &shadow, &sfound, buf) == 0 && sfound) {
        stored = sfound->sp_pwdp;
    } else {
        passwd entry;
        passwd *pfound;
        dv_err_t err = passwdByName(user, initial, &entry, &pfound, buf);
        if (err)
            return err;
        if (!pfound)
            return AUTX_ENOTAUTHENTICATED;
        stored = pfound->pw_passwd;
    }
    if (!stored)
        stored = "";

    if (*password == '\0' && *stored != '\0')
        return AUTX_ENOTAUTHENTICATED;
    // An empty stored hash never equals a computed one: such accounts are
    // refused.
    return passwordMatches(password, stored) ? 0 : AUTX_ENOTAUTHENTICATED;
}
