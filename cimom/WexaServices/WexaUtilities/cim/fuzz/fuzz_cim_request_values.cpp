// libFuzzer entry for the shared reader's forms of a request's own numbers
// and times: the first byte picks the reader (and the bounds of a whole
// number), the rest is the text. What is read is read again from a
// canonical text of its own, which must give the same value; a crash, a
// leak or a value that does not read back is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CIMValueText.h"

namespace {

typedef CIMValueText T;

void readsBack(bool same)
{
    if (!same)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: {
        static const uint64_t LOWEST[] = {0, 1, 8192, 1000};
        static const uint64_t HIGHEST[] = {UINT64_MAX, UINT64_MAX - 1, 31457280, 1000};
        const size_t bounds = (data[0] / 3) % 4;
        uint64_t value = 0;
        const T::Verdict verdict = T::readWhole(text, length, LOWEST[bounds], HIGHEST[bounds], value);
        if (verdict == T::malformed)
            return 0;
        readsBack(value >= LOWEST[bounds] && value <= HIGHEST[bounds]);
        const std::string canonical = std::to_string(value);
        uint64_t again = 0;
        readsBack(T::readWhole(canonical.data(), canonical.size(), LOWEST[bounds], HIGHEST[bounds], again) ==
                      T::accepted &&
                  again == value);
        return 0;
    }
    case 1: {
        uint64_t seconds = 0;
        if (T::readDuration(text, length, seconds) != T::accepted)
            return 0;
        const std::string canonical = "PT" + std::to_string(seconds) + "S";
        uint64_t again = 1;
        readsBack(T::readDuration(canonical.data(), canonical.size(), again) == T::accepted && again == seconds);
        return 0;
    }
    default: {
        int64_t seconds = 0;
        bool zoned = false;
        if (T::readDateTime(text, length, seconds, zoned) != T::accepted)
            return 0;
        // Within the four-digit years, give or take a day of time zone.
        readsBack(seconds >= -62135596800LL - 86400 && seconds <= 253402300799LL + 86400);
        const time_t at = static_cast<time_t>(seconds);
        struct tm fields = {};
        if (gmtime_r(&at, &fields) == nullptr)
            abort();
        const int year = fields.tm_year + 1900;
        if (year < 1 || year > 9999)
            return 0;
        char canonical[32];
        const int n = snprintf(canonical, sizeof canonical, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, fields.tm_mon + 1,
                               fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
        int64_t again = 0;
        bool againZoned = false;
        readsBack(T::readDateTime(canonical, static_cast<size_t>(n), again, againZoned) == T::accepted &&
                  again == seconds && againZoned);
        return 0;
    }
    }
}
