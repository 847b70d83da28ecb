#include "SOAPDefinitions.h"

#include <cstring>

const char* const SOAPDefinitions::ERROR_INVALID_ENVELOPE = "Invalid SOAP Envelope";
const char* const SOAPDefinitions::URI_NS_SOAP_1_1_ENVELOPE = "http://schemas.xmlsoap.org/soap/envelope";
const char* const SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE = "http://www.w3.org/2003/05/soap-envelope";
const char* const SOAPDefinitions::SOAP_ENVELOPE_PREFIX = "s";
const char* const SOAPDefinitions::SOAP_ENVELOPE_LOCALNAME = "Envelope";
const char* const SOAPDefinitions::SOAP_HEADER_LOCALNAME = "Header";
const char* const SOAPDefinitions::SOAP_BODY_LOCALNAME = "Body";
const char* const SOAPDefinitions::SOAP_MUST_UNDERSTAND_LOCALNAME = "mustUnderstand";
const char* const SOAPDefinitions::SOAP_ENCODING_STYLE_LOCALNAME = "encodingStyle";
const char* const SOAPDefinitions::SOAP_ROLE_LOCALNAME = "role";
const char* const SOAPDefinitions::SOAP_ROLE_NONE_LOCALNAME = "http://www.w3.org/2003/05/soap-envelope/role/none";
const char* const SOAPDefinitions::SOAP_ROLE_NEXT_LOCALNAME = "http://www.w3.org/2003/05/soap-envelope/role/next";
const char* const SOAPDefinitions::SOAP_ROLE_ULTIMATE_RECEIVER_LOCALNAME =
    "http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver";
const char* const SOAPDefinitions::SOAP_FAULT_LOCALNAME = "Fault";
const char* const SOAPDefinitions::SOAP_FAULT_VERSION_MISMATCH = "VersionMismatch";
const char* const SOAPDefinitions::SOAP_FAULT_MUST_UNDERSTAND = "MustUnderstand";
const char* const SOAPDefinitions::SOAP_FAULT_1_1_CLIENT = "Client";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_SENDER = "Sender";
const char* const SOAPDefinitions::SOAP_FAULT_1_1_SERVER = "Server";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_RECEIVER = "Receiver";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_DATA_ENCODING_UNKNOWN = "DataEncodingUnknown";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_CODE = "Code";
const char* const SOAPDefinitions::SOAP_FAULT_1_1_CODE = "faultcode";
const char* const SOAPDefinitions::SOAP_FAULT_1_1_STRING = "faultstring";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_CODE_VALUE = "Value";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_CODE_SUBCODE = "Subcode";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_REASON = "Reason";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_REASON_TEXT = "Text";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_NODE = "Node";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_ROLE = "Role";
const char* const SOAPDefinitions::SOAP_FAULT_1_2_DETAIL = "Detail";
const char* const SOAPDefinitions::SOAP_LOCALE_US = "en-US";

constexpr int SOAPDefinitions::SOAP_UNKNOWN_PROTOCOL;
constexpr int SOAPDefinitions::SOAP_1_1_PROTOCOL;
constexpr int SOAPDefinitions::SOAP_1_2_PROTOCOL;
constexpr int SOAPDefinitions::DYNAMIC_SOAP_PROTOCOL;

bool SOAPDefinitions::equals(const char* a, const SOAPString& b)
{
    return a && b == a;
}

bool SOAPDefinitions::equals(const char* a, const SOAPStringPtr& b)
{
    return a && !b.IsNull() && *b == a;
}

bool SOAPDefinitions::equals(const SOAPString& a, const SOAPString& b)
{
    return a == b;
}

bool SOAPDefinitions::equals(const SOAPString& a, const SOAPStringPtr& b)
{
    return !b.IsNull() && *b == a;
}
