// cimapi::Road: where one CIMApi call goes. The caller's address, port and
// digest override the client's own when given; a loopback or local target
// is served in process once the provider manager exists, anything else over
// CIM-XML. Also the request fragments that the operation and the observer
// sources both write. Plain values and stateless functions: any thread.
#ifndef CIMAPI_ROAD_H
#define CIMAPI_ROAD_H

#include <ostream>

#include "WXNString.h"
#include "WXNValSlist.h"

namespace cimapi {

// The given text when it is not null and not empty, else the client's own.
WXNString pick(const char* given, const WXNString& own);
WXNString pick(const WXNString& given, const WXNString& own);

// A loopback address or one of this machine's addresses (any family).
bool isLocalAddress(const WXNString& address);

// "http://" and the printable socket address of host and port ("[v6]:port"
// for IPv6).
WXNString serverUrl(const WXNString& address, const WXNString& port);

// The digest as the dispatcher takes it: never a null pointer.
inline const char* cText(const WXNString& text)
{
    return text.isNull() ? "" : text.data();
}

struct Road {
    WXNString address;
    WXNString port;
    WXNString digest;
    bool inProcess;

    Road(const WXNString& address, const WXNString& port, const WXNString& digest);
};

// <IPARAMVALUE NAME="PROPERTYLIST"><VALUE.ARRAY> with one
// escaped VALUE per name, in list order.
void writePropertyList(std::ostream& ostr, const WXNValSlist<WXNString>& names);

// <IPARAMVALUE NAME="name" ><CLASSNAME NAME="className" /></IPARAMVALUE>
void writeClassNameParameter(std::ostream& ostr, const char* name, const WXNString& className);

// The text escaped for XML character data and attribute values.
void writeEscapedText(std::ostream& ostr, const WXNString& text);

}  // namespace cimapi

#endif
