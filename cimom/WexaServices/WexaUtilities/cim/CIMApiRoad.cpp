#include "CIMApiRoad.h"

#include "CIMUtilGuard.h"
#include "ProviderRequest.h"
#include "WXNNetUtil.h"
#include "WXNSockAddr.h"

namespace cimapi {

WXNString pick(const char* given, const WXNString& own)
{
    return given != nullptr && *given != '\0' ? WXNString(given) : own;
}

WXNString pick(const WXNString& given, const WXNString& own)
{
    return given.isNull() ? own : given;
}

bool isLocalAddress(const WXNString& address)
{
    return WXNNetUtil::isLoopBackAddress(address, 0) || WXNNetUtil::isIpLocalAddress(address, 0);
}

WXNString serverUrl(const WXNString& address, const WXNString& port)
{
    const WXNSockAddr target(address, port.atoi(), 0, 1, 0, false);
    return WXNString("http://") + target.toString();
}

Road::Road(const WXNString& address, const WXNString& port, const WXNString& digest)
    : address(address),
      port(port),
      digest(digest),
      inProcess(isLocalAddress(address) && ProviderRequest::isInitialized())
{
}

void writePropertyList(std::ostream& ostr, const WXNValSlist<WXNString>& names)
{
    ostr << "<IPARAMVALUE NAME=\"PROPERTYLIST\"><VALUE.ARRAY>\n";
    WXNValSlistIterator<WXNString> it(names);
    while (it()) {
        ostr << "<VALUE>";
        writeEscapedText(ostr, it.key());
        ostr << "</VALUE>\n";
    }
    ostr << "</VALUE.ARRAY></IPARAMVALUE>\n";
}

void writeClassNameParameter(std::ostream& ostr, const char* name, const WXNString& className)
{
    ostr << "<IPARAMVALUE NAME=\"" << name << "\" ><CLASSNAME NAME=\"";
    writeEscapedText(ostr, className);
    ostr << "\" /></IPARAMVALUE>";
}

void writeEscapedText(std::ostream& ostr, const WXNString& text)
{
    cimutil::writeEscaped(ostr, text);
}

}  // namespace cimapi
