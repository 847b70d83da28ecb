// User identity of the process, switching to another user, asking a person
// at the terminal for a user name or password, and checking a user name and
// password against the system's account databases (shadow first, then the
// password file).
//
// Ownership: every text is the caller's; results are copied into the caller's
// buffers. Thread-safety: account lookups and password hashing are serialised
// by one process-wide lock, terminal prompts by another, so all functions may
// be called from any thread. dv_si_setuser changes the whole process.
#ifndef DV_SI_SECURITY_H
#define DV_SI_SECURITY_H

#include <stddef.h>
#include <sys/types.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Longest user name the process records as its own (the terminator aside).
#define DV_SI_USERNAME_MAX 20

// Start-up of the security component: determines the login name (logged at
// level 3 and "?" when that fails) and creates the locks. Always 0.
dv_err_t si_security_component_init(void);

// Copies the current user name into buf. ERANGE when the name and its
// terminator do not fit in size bytes.
dv_err_t dv_si_whoami(char *buf, size_t size);

// Runs the process as the named account from now on: its supplementary
// groups, then its group id, then its user id, real and effective, and
// checks that the change took. A name without an account gives
// AUTX_ENOTAUTHENTICATED and a lookup error is returned; in both cases
// nothing has changed. Any other error means the process may be half
// switched and must not go on. ERANGE alone means the switch is complete
// but the name is longer than DV_SI_USERNAME_MAX and was not recorded.
dv_err_t dv_si_setuser(const char *user);

// The named account's user and group ids (either out pointer may be null).
// AUTX_ENOTAUTHENTICATED for a name without account; ENOMEM; a lookup error.
dv_err_t dv_si_getuserids(const char *user, uid_t *uid, gid_t *gid);

// Creates the prompt lock once; a failure ends the process.
dv_err_t dv_si_askuserpass_init(void);

// Writes prompt (when not empty) and reads a line from the terminal into buf,
// at most size - 1 characters, with echo. AUTX_ENOTTTY when standard input
// or output is not a terminal; EIO on a read error.
dv_err_t dv_si_ask4user(const char *prompt, char *buf, size_t size);

// As dv_si_ask4user, but echoes "X" for each character and pads the shown
// "X"s to at least 10 and to a multiple of 5 so the length does not show.
dv_err_t dv_si_ask4password(const char *prompt, char *buf, size_t size);

// Creates the authentication lock once (a failure ends the process), then
// the prompt lock.
dv_err_t dv_si_local_authenticate_init(void);

// 0 when password is the account's password; AUTX_ENOTAUTHENTICATED for a
// wrong password, an account without one, or a name without account; ENOMEM
// or a lookup error. Reading the shadow database needs privileges.
dv_err_t dv_si_local_authenticate(const char *user, const char *password);

DV_EXTERN_C_END

#endif
