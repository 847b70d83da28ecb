// libFuzzer entry for the EnumerationContext a client hands back with Pull
// and Release: any bytes decode without an exception, and what decodes
// encodes to a text that decodes to the same values again, so a Pull reply
// hands back a context that names the same enumeration.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "WSManUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text comes from XML, which holds no NUL character.
    if (std::memchr(data, 0, size) != nullptr)
        return 0;
    const WXNString text(reinterpret_cast<const char*>(data), size);
    const WSManUtil::EnumContext first(text);
    const WSManUtil::EnumContext again(first.encode());
    if (again.getInstanceNameOrObject() != first.getInstanceNameOrObject() ||
        again.getRespType() != first.getRespType() || !(again.getOpHandlerContext() == first.getOpHandlerContext()) ||
        !(again._xpathExp == first._xpathExp) || again.getSeconds() != first.getSeconds() ||
        again.isQuery() != first.isQuery())
        abort();
    return 0;
}
