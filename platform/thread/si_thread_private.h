// Internals of the thread component shared between its own sources.
#ifndef SI_THREAD_PRIVATE_H
#define SI_THREAD_PRIVATE_H

#include "dv_si_thread.h"

DV_EXTERN_C_BEGIN

// The caller's lock table; null before the lock-table key exists or when the
// thread has none.
si_lockTable_t *si_thread_current_locktable(void);

DV_EXTERN_C_END

#endif
