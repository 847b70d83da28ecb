// Atomic counters and pointer exchange; every operation is a full barrier.
#include "dv_si_mutex.h"

extern "C" {

dv_err_t dv_si_atomic_component_init(void)
{
    return 0;
}

si_atomic_t dv_si_atomic_increment(si_atomic_t *value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

si_atomic_t dv_si_atomic_decrement(si_atomic_t *value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

dv_bool_t dv_si_atomic_cmpxchg(si_atomic_ptr_t *ref, si_atomic_ptr_t *old,
                               si_atomic_ptr_t newval)
{
    return __atomic_compare_exchange_n(ref, old, newval, false,
                                       __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)
               ? 1
               : 0;
}

} // extern "C"
