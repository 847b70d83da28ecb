#include "CGUIDHelper.h"

#include <errno.h>
#include <sys/random.h>

#include <cstring>

#include "dv_si_uuid.h"

namespace {

const size_t GUID_TEXT_LENGTH = 36;

bool randomBytes(unsigned char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t got = getrandom(buf + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

CGUIDHelper::~CGUIDHelper() {}

WXNString CGUIDHelper::GenerateGUID()
{
    // The platform's identifiers come from the clock, the process and the
    // host address; these name secrets, so only the text form is kept.
    si_uuid_t id;
    static_assert(sizeof(id) == 16, "an identifier holds 128 bits");
    if (!randomBytes(reinterpret_cast<unsigned char*>(&id), sizeof(id)))
        return WXNString();
    char text[38];
    if (dv_si_uuid_btoz(&id, text) == nullptr)
        return WXNString();
    WXNString guid(text);
    while (guid.length() < GUID_TEXT_LENGTH)
        guid += "-";
    return guid;
}
