#include "KestoException.h"

#include <cctype>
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

namespace {

// The first letter in lower case where the word is not an abbreviation
// ("The user" but not "LDAP"), so that the text goes on a sentence.
std::string continuing(std::string text)
{
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

WXNString KestoException::inWords(KESPA::EXCEPTIONS::KespaException& e)
{
    try {
        const char* message = e.getMessageText();
        std::string text = message != nullptr ? continuing(message) : std::string();
        if (text.empty())
            text = "the security toolkit failed without saying why";
        while (!text.empty() && (text.back() == '.' || text.back() == ' '))
            text.pop_back();
        const std::string systemMessage = e.getDetail("SystemMessage");
        if (!systemMessage.empty())
            text += " (" + systemMessage + ")";
        if (dynamic_cast<KESPA::EXCEPTIONS::PolicyException*>(&e) != nullptr)
            text += ": choose a password that the password quality rules allow";
        else if (dynamic_cast<KESPA::EXCEPTIONS::ObjectAlreadyExistsException*>(&e) != nullptr)
            text += ": choose another name";
        return WXNString((text + ".").c_str());
    } catch (...) {
        return WXNString("the security toolkit failed without saying why.");
    }
}

}  // namespace security
}  // namespace qumo
