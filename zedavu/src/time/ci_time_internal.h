// Helpers shared by the time classes' sources.
#ifndef CI_TIME_INTERNAL_H
#define CI_TIME_INTERNAL_H

#include <cstdint>
#include <memory>
#include <cstdlib>

#include "CI_String.h"
#include "CI_Time.h"
#include "dv_si_time.h"

namespace ci_time_internal {

// Source location of the time classes' pre-condition and assertion failures.
extern const char* const location;

constexpr int32_t nsPerSecond = 1000000000;
// A sub-second part above this rounds up to the next second.
constexpr int32_t halfSecond = 499999999;
// Size of the text buffers handed to the platform's formatters.
constexpr size_t textBufferSize = 201;
// Placeholder for the "%." marker while a format is being applied.
constexpr char hpMarker = '\x03';

// The platform's wall clock; CI_ExFatal when it cannot be read.
si_timespec_t now();

// The set to use for a null argument: the standard set, or its defaults
// while the platform has not started.
const dv_time_formats_t* formatsOrStandard(const dv_time_formats_t* formats);

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using FormatCopy = std::unique_ptr<char, FreeDeleter>;

// A heap copy of fmt with every "%." turned into hpMarker; CI_ExFatal with
// error 12 when it cannot be allocated.
FormatCopy markedFormatCopy(const char* fmt);

// Replaces every hpMarker of text by sub (by nothing when sub is null).
CI_String replaceMarkers(const char* text, const char* sub);

// Sub-second text of nsec in hpfmt, or ".???" when it does not format.
CI_String subSecondText(const char* hpfmt, int32_t nsec);

// A time_t clamped into the 32-bit second range.
int32_t clampSeconds(int64_t secs);

// A message of the class library's error table.
CI_String message(dv_err_t code);

}  // namespace ci_time_internal

#endif
