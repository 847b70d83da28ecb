#include "KestoException.h"

#include <string>

namespace qumo {
namespace security {

WXNString KestoException::getMessage(KESPA::EXCEPTIONS::KespaException& e)
{
    try {
        const std::string type = e.getTypeName();
        const char* function = e.getFunctionName();
        const char* message = e.getMessageText();
        const std::string fileName = e.getDetail("FileName");
        const std::string operationName = e.getDetail("OperationName");
        const std::string systemMessage = e.getDetail("SystemMessage");
        const std::string systemError = e.getDetail("SystemError");

        std::string text = type.empty() ? "Exception" : type;
        // The text reaches pages and clients: it names the function, never
        // the source file or the build's paths.
        if (function != nullptr)
            text += std::string(" at ") + function;
        auto element = [&text](const char* label, const std::string& value) {
            text += ", ";
            text += label;
            text += "=\"" + value + "\"";
        };
        if (message != nullptr)
            element("Error Message", message);
        if (!fileName.empty())
            element("File Name", fileName);
        if (!operationName.empty())
            element("Operation Name", operationName);
        if (!systemMessage.empty())
            element("System Message", systemMessage);
        if (!systemError.empty())
            element("System Error", systemError);
        return WXNString(text.c_str());
    } catch (...) {
        return WXNString("Exception");
    }
}

}  // namespace security
}  // namespace qumo
