#include "WXNReg.h"

uint32_t WXNReg::GetTessikRegVal(const char* /*name*/)
{
    return NOT_PRESENT;
}
