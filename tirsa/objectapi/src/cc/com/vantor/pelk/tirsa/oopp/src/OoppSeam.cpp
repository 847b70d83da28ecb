#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"

#include <malloc.h>

namespace com::vantor::pelk::tirsa::oopp::seam {

std::int64_t waitMs(std::int64_t ms)
{
    return ms > 0 ? ms : 0;
}

std::int64_t readTimeoutMs(std::int64_t ms)
{
    return ms;
}

std::string hostProgram()
{
    return std::string();
}

void giveBackMemory()
{
    malloc_trim(0);
}

}  // namespace com::vantor::pelk::tirsa::oopp::seam
