/*
 * Random data: dv_si_srandom fills a buffer with random bytes.
 *
 * The bytes come from an AES-256 generator keyed afresh on every call and
 * chained over a process-wide 16-byte block, into which fresh random data is
 * mixed before every output block. Key and fresh data come from the
 * operating system's random source, combined with entropy gathered from the
 * system statistics and the clock into a pool.
 *
 * Thread-safety: every call is serialised by the generator's lock; the
 * generator exists once per process and is set up at start-up.
 */
#ifndef DV_SI_RANDOM_H
#define DV_SI_RANDOM_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN


/* Start-up: runs the system part. */
dv_err_t dv_si_random_component_init(void);
/* The one-time set-up of the generator under a once-control; returns the
 * once-control's result. Failures stop the process. */
dv_err_t dv_si_random_sys_component_init(void);
/* Fills buf with nBytes random bytes. EINVAL for a null buffer or a length
 * that is not positive as a signed 32-bit number; otherwise 0 or the error
 * of a gathering or cipher step (the buffer is then filled only in part). */
dv_err_t dv_si_srandom(si_uchar8_t *buf, si_uint32_t nBytes);

DV_EXTERN_C_END

#endif /* DV_SI_RANDOM_H */
