#include "com/vantor/pelk/tirsa/framework/FrameworkAssert.h"

#include <sstream>
#include <string>

#include "FrameworkLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.framework";

bool alwaysReturnTrue()
{
    return true;
}

std::string formattedStackTrace()
{
    std::ostringstream os;
    bexl::sys::StackTrace().displayFormatted(os, "    ", false);
    return os.str();
}

void AssertFailure(const char* message, const char* fileName, unsigned int line)
{
    std::string text = message != nullptr ? message : "<NULL>";
    if (fileName != nullptr)
        text += std::string(" at ") + fileName + ":" + std::to_string(line);
    std::string trace;
    if (alwaysReturnTrue())
        trace = formattedStackTrace();
    fwLog(bl::Severity_ERROR, __FILE__, __LINE__, [&](std::ostream& os) {
        os << "Error: (" << (message != nullptr ? message : "<NULL>") << ") is not true at "
           << (fileName != nullptr ? fileName : "<NULL>") << ":" << line << "\n"
           << trace;
    });
    throw api::LogicException(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED,
                              api::ERROR_FLAG_LOGICAL, 0, text);
}

}  // namespace com::vantor::pelk::tirsa::framework
