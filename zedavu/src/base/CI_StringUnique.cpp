// Base-41 and base-85 encodings of words, and unique names built on them.
#include <cstring>

#include "CI_Exception.h"
#include "CI_Mutex.h"
#include "CI_String.h"
#include "dv_si_random.h"

namespace {

char const base41Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-_@.";
static_assert(sizeof(base41Digits) == 42, "41 digits");

// The CI_GenUnique state: a random base per process, and a counter stepped
// by an odd increment, so all 2^32 values pass before one repeats.
struct UniqueState {
    CI_Mutex mutex;
    CI_String base;
    uint32_t counter = 0;
    uint32_t increment = 0;
};

UniqueState& uniqueState()
{
    static UniqueState state;
    return state;
}

}  // namespace

CI_String Converter<1>::encode(uint16_t const* words, size_t count, CI_String const& prefix)
{
    size_t n = prefix.length();
    CI_String r(prefix);
    r.setLength(n + 3 * count);
    if (r.isNull())
        return r;
    char* d = &r[0] + n;
    for (size_t i = 0; i < count; ++i) {
        unsigned w = words[i];
        *d++ = base41Digits[w / b2];
        *d++ = base41Digits[(w / b) % b];
        *d++ = base41Digits[w % b];
    }
    return r;
}

CI_String Converter<2>::encode(uint32_t const* words, size_t count, CI_String const& prefix)
{
    size_t n = prefix.length();
    CI_String r(prefix);
    r.setLength(n + 5 * count);
    if (r.isNull())
        return r;
    char* d = &r[0] + n;
    for (size_t i = 0; i < count; ++i) {
        uint32_t w = words[i];
        *d++ = static_cast<char>(w / b4 + 38);
        *d++ = static_cast<char>((w / b3) % b + 38);
        *d++ = static_cast<char>((w / b2) % b + 38);
        *d++ = static_cast<char>((w / b) % b + 38);
        *d++ = static_cast<char>(w % b + 38);
    }
    return r;
}

CI_String CI_GenUnique(CI_String const& prefix)
{
    UniqueState& st = uniqueState();
    uint32_t value;
    CI_String base;
    {
        CI_Locked_ guard(st.mutex);
        if (st.base.isNull()) {
            uint32_t words[2];
            CI_Check(dv_si_srandom(reinterpret_cast<si_uchar8_t*>(words), sizeof words));
            uint32_t step[2];
            CI_Check(dv_si_srandom(reinterpret_cast<si_uchar8_t*>(step), sizeof step));
            st.base = Converter<2>::encode(words, 2, CI_String());
            st.counter = step[0];
            st.increment = step[1] | 1u;
        }
        st.counter += st.increment;
        value = st.counter;
        base = st.base;
    }
    return Converter<2>::encode(&value, 1, prefix) + base;
}

CI_String CI_GenSecureUnique(CI_String const& prefix)
{
    uint16_t words[8];
    CI_Check(dv_si_srandom(reinterpret_cast<si_uchar8_t*>(words), sizeof words));
    return Converter<1>::encode(words, 8, prefix);
}
