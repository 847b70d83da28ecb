// Waiting on descriptors with poll, so that descriptors of any number can
// be waited on (a select set holds only the first 1024).
//
// Thread-safety: may be called from any thread.
#ifndef DV_SI_POLL_H
#define DV_SI_POLL_H

#include <poll.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Returns 0 when a descriptor is ready (*nready, may be null, receives the
// count), ETIME when the limit passed first (null: no limit), or the system
// error number. An interrupted wait goes on for the time left.
dv_err_t dv_si_poll(int *nready, struct pollfd *fds, unsigned long nfds,
                    const si_timespec_t *timeout);

DV_EXTERN_C_END

#endif
