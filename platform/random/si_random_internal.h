// Random-generator internals: the operating system's random source and the
// seams through which tests steer the entropy passes and look at the state.
#ifndef SI_RANDOM_INTERNAL_H
#define SI_RANDOM_INTERNAL_H

#include <stddef.h>

#include "dv_si_random.h"

DV_EXTERN_C_BEGIN

// Entropy passes one gathering may run before it gives up.
#define SI_RANDOM_MAX_PASSES 8
// Operating-system bytes each entropy pass appends.
#define SI_RANDOM_OS_BYTES_PER_PASS 32

// The block being gathered: a byte buffer whose old storage is wiped
// whenever it moves or is freed.
typedef struct si_random_bytes si_random_bytes_t;
dv_err_t si_random_bytes_append(si_random_bytes_t *block, const void *bytes, size_t n);

// Fills buf with n bytes of the operating system's random source (getrandom);
// 0 or its errno.
dv_err_t si_random_os_bytes(si_uchar8_t *buf, size_t n);

// One entropy pass: appends to the block; an error does not stop gathering.
typedef dv_err_t (*si_random_pass_fn)(si_random_bytes_t *block);
typedef dv_err_t (*si_random_os_fn)(si_uchar8_t *buf, size_t n);

// Test seams, taken under the generator's lock. Each returns the previous
// function; null restores the default.
si_random_pass_fn si_random_set_pass(si_random_pass_fn pass);
si_random_os_fn si_random_set_os_source(si_random_os_fn source);
// Gathers k bytes from the pool and entropy passes, as the generator does
// before mixing in operating-system bytes.
dv_err_t si_random_gather_block(si_uchar8_t *out, size_t k);
// Copies the chaining block and the pool's byte count.
void si_random_peek(si_uchar8_t chain[16], int32_t *nLeftOver);

DV_EXTERN_C_END

#endif
