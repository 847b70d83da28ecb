// Basic types of the portability layer, shared by every dv_si_ header.
#ifndef DV_SI_TYPES_H
#define DV_SI_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
#define DV_EXTERN_C_BEGIN extern "C" {
#define DV_EXTERN_C_END }
#else
#define DV_EXTERN_C_BEGIN
#define DV_EXTERN_C_END
#endif

DV_EXTERN_C_BEGIN

// Error number: 0 is success; the layout of the other values is in dv_si_error.h.
typedef int32_t dv_err_t;
// Truth value: 0 false, anything else true.
typedef int32_t dv_bool_t;

// Sized integers of the layer's records and interfaces.
typedef uint64_t si_uint64_t;
typedef uint32_t si_uint32_t;
typedef uint16_t si_uint16_t;
typedef int64_t si_int64_t;
typedef int32_t si_int32_t;
typedef unsigned char si_uchar8_t;

// Seconds and nanoseconds. As a time limit it is relative when seconds is at
// most SI_TIMESPEC_RELATIVE_MAX, otherwise absolute since the epoch.
typedef struct si_timespec {
    int32_t seconds;
    int32_t nanoseconds;
} si_timespec_t;

#define SI_TIMESPEC_RELATIVE_MAX 88000000

DV_EXTERN_C_END

#endif
