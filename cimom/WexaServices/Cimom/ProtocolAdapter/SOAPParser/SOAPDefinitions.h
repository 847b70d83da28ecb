// SOAPDefinitions: the SOAP names, namespaces, locale and protocol numbers
// shared by the parser, the model and the adapters, and exact,
// case-sensitive comparisons (a null string never matches).
#ifndef SOAPDEFINITIONS_H
#define SOAPDEFINITIONS_H

#include "SOAPTypes.h"

class SOAPDefinitions {
public:
    SOAPDefinitions() {}
    ~SOAPDefinitions() {}

    static const char* const ERROR_INVALID_ENVELOPE;
    // Without its final slash; recognises incoming SOAP 1.1 envelopes only.
    static const char* const URI_NS_SOAP_1_1_ENVELOPE;
    static const char* const URI_NS_SOAP_1_2_ENVELOPE;
    static const char* const SOAP_ENVELOPE_PREFIX;
    static const char* const SOAP_ENVELOPE_LOCALNAME;
    static const char* const SOAP_HEADER_LOCALNAME;
    static const char* const SOAP_BODY_LOCALNAME;
    static const char* const SOAP_MUST_UNDERSTAND_LOCALNAME;
    static const char* const SOAP_ENCODING_STYLE_LOCALNAME;
    static const char* const SOAP_ROLE_LOCALNAME;
    static const char* const SOAP_ROLE_NONE_LOCALNAME;
    static const char* const SOAP_ROLE_NEXT_LOCALNAME;
    static const char* const SOAP_ROLE_ULTIMATE_RECEIVER_LOCALNAME;
    static const char* const SOAP_FAULT_LOCALNAME;
    static const char* const SOAP_FAULT_VERSION_MISMATCH;
    static const char* const SOAP_FAULT_MUST_UNDERSTAND;
    static const char* const SOAP_FAULT_1_1_CLIENT;
    static const char* const SOAP_FAULT_1_2_SENDER;
    static const char* const SOAP_FAULT_1_1_SERVER;
    static const char* const SOAP_FAULT_1_2_RECEIVER;
    static const char* const SOAP_FAULT_1_2_DATA_ENCODING_UNKNOWN;
    static const char* const SOAP_FAULT_1_2_CODE;
    static const char* const SOAP_FAULT_1_1_CODE;
    static const char* const SOAP_FAULT_1_1_STRING;
    static const char* const SOAP_FAULT_1_2_CODE_VALUE;
    static const char* const SOAP_FAULT_1_2_CODE_SUBCODE;
    static const char* const SOAP_FAULT_1_2_REASON;
    static const char* const SOAP_FAULT_1_2_REASON_TEXT;
    static const char* const SOAP_FAULT_1_2_NODE;
    static const char* const SOAP_FAULT_1_2_ROLE;
    static const char* const SOAP_FAULT_1_2_DETAIL;
    static const char* const SOAP_LOCALE_US;

    static constexpr int SOAP_UNKNOWN_PROTOCOL = -1;
    static constexpr int SOAP_1_1_PROTOCOL = 0;
    static constexpr int SOAP_1_2_PROTOCOL = 1;
    static constexpr int DYNAMIC_SOAP_PROTOCOL = 2;

    static bool equals(const char* a, const SOAPString& b);
    static bool equals(const char* a, const SOAPStringPtr& b);
    static bool equals(const SOAPString& a, const SOAPString& b);
    static bool equals(const SOAPString& a, const SOAPStringPtr& b);
};

#endif
