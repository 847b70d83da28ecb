// The namespace texts, the intrinsic operations and the text conversions
// shared by the schema generator (WsdlUtil), the WSDL document (WSDLFile)
// and the provider. Read-only.
#ifndef WSDL_CONSTANTS_H
#define WSDL_CONSTANTS_H

#include <string>

#include "WXNString.h"

namespace wsdlweb {

// The generator works on standard strings; the interfaces hand out WXNString.
inline std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

inline WXNString wxn(const std::string& s)
{
    return WXNString(s.data(), s.size());
}

inline constexpr const char* NS_WSDL = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr const char* NS_SOAP12_BINDING = "http://schemas.xmlsoap.org/wsdl/soap12/";
inline constexpr const char* NS_XS = "http://www.w3.org/2001/XMLSchema";
// A class's namespace is this base followed directly by the class name.
inline constexpr const char* NS_CLASS_BASE = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
inline constexpr const char* NS_CIM_COMMON = "http://schemas.dmtf.org/wbem/wscim/1/common";
inline constexpr const char* NS_WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr const char* NS_WST = "http://schemas.xmlsoap.org/ws/2004/09/transfer";
inline constexpr const char* NS_WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration";
// Without its final ".xsd".
inline constexpr const char* NS_WSMAN_STEM = "http://schemas.dmtf.org/wbem/wsman/1/wsman";
inline constexpr const char* NS_CIM_BINDING = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd";
inline constexpr const char* SOAP_HTTP_TRANSPORT = "http://schemas.xmlsoap.org/soap/http";
// The class namespace base with its segment written "ws-cim".
inline constexpr const char* METHOD_ACTION_BASE = "http://schemas.dmtf.org/wbem/ws-cim/1/cim-schema/2/";

// One operation that every class has. A message of "*" is the class's own
// body element ("class:" name "_INPUT" or "_OUTPUT"); null is a message
// without parts.
struct IntrinsicMethodInfo {
    const char* name;
    const char* action;
    const char* inputMessage;
    const char* outputMessage;
    bool includeSelectorSet;
};

// Ends with a row whose name is null.
extern const IntrinsicMethodInfo IntrinsicMethodsInfo[];

}  // namespace wsdlweb

#endif
