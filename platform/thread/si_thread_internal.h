// Thread-component internals shared with the signal code.
#ifndef SI_THREAD_INTERNAL_H
#define SI_THREAD_INTERNAL_H

#include <pthread.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// The detached attributes every thread of the layer is created with; valid
// once the thread component has initialised them.
const pthread_attr_t *si_thread_shared_attr(void);
// Counts one more live thread under the count mutex, so that a thread in
// dv_si_thread_waitexit keeps waiting (used on the way to shutdown).
void si_thread_count_hold(void);

DV_EXTERN_C_END

#endif
