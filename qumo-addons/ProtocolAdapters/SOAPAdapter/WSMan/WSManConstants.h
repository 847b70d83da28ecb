// WSManConstants: the namespaces, prefixes, element local names, fault
// detail URIs and fixed message texts of the WS-Management adapter. Plain
// text constants, read-only for the life of the process.
#ifndef WSMAN_CONSTANTS_H
#define WSMAN_CONSTANTS_H

class WSManConstants {
public:
    // ---- namespaces, prefixes and URIs ----
    static constexpr const char* URI_NS_MANAGEMENT_1_0 = "http://schemas.xmlsoap.org/ws/2005/06/management";
    static constexpr const char* URI_NS_MANAGEMENT_XSD_1_0 = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";
    static constexpr const char* URI_NS_WS_MAN_CIM_1_0 = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd";
    static constexpr const char* WS_MANAGEMENT_IDENTIFY_URI =
        "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd";
    static constexpr const char* WS_MANAGEMENT_ALL_CLASSES_URI = "http://schemas.dmtf.org/wbem/wscim/1/*";
    static constexpr const char* WS_MANAGEMENT_DEFAULT_FILTER_DIALECT =
        "http://www.w3.org/TR/1999/REC-xpath-19991116";
    static constexpr const char* WS_MANAGEMENT_CQL_FILTER_DIALECT = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
    static constexpr const char* WS_MANAGEMENT_ERROR_ADDRESSING_MODE_URI =
        "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/AddressingMode";
    static constexpr const char* WS_MANAGEMENT_ERROR_EXPIRATION_TIME_URI =
        "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/ExpirationTime";
    static constexpr const char* WS_MANAGEMENT_ERROR_INVALID_VALUE_URI =
        "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue";
    static constexpr const char* URI_NS_ADDRESSING_2004_08_SUBMISSION =
        "http://schemas.xmlsoap.org/ws/2004/08/addressing";
    static constexpr const char* URI_NS_ADDRESSING_1_0_CORE = "http://www.w3.org/2005/08/addressing";
    static constexpr const char* WS_ADDRESSING_ANONYMOUS_URI = "http://www.w3.org/2005/08/addressing/anonymous";
    static constexpr const char* WS_ADDRESSING_NONE_URI = "http://www.w3.org/2005/08/addressing/none";
    static constexpr const char* URI_NS_ENUMERATION_2004_09_SUBMISSION =
        "http://schemas.xmlsoap.org/ws/2004/09/enumeration";
    static constexpr const char* WS_ENUMERATION_ACTION_URI =
        "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate";
    static constexpr const char* URI_NS_EVENTING_2004_08 = "http://schemas.xmlsoap.org/ws/2004/08/eventing";
    static constexpr const char* URI_NS_TRANSFER_2004_09 = "http://schemas.xmlsoap.org/ws/2004/09/transfer";
    static constexpr const char* WS_ADDRESSING_PREFIX = "wsa";
    static constexpr const char* WS_MANAGEMENT_PREFIX = "wsman";
    static constexpr const char* WS_ENUMERATION_PREFIX = "wsen";
    static constexpr const char* WS_EVENTING_PREFIX = "wse";
    static constexpr const char* WS_TRANSFER_PREFIX = "wxf";

    // ---- WS-Management element local names and values ----
    static constexpr const char* WS_MANAGEMENT_RESOURCE_URI_LOCALNAME = "ResourceURI";
    static constexpr const char* WS_MANAGEMENT_SELECTOR_SET_LOCALNAME = "SelectorSet";
    static constexpr const char* WS_MANAGEMENT_SELECTOR_LOCALNAME = "Selector";
    static constexpr const char* WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME = "Name";
    static constexpr const char* WS_MANAGEMENT_TOTAL_ITEMS_ESTIMATE_LOCALNAME = "RequestTotalItemsCountEstimate";
    static constexpr const char* WS_MANAGEMENT_OPTIMIZE_ENUM_LOCALNAME = "OptimizeEnumeration";
    static constexpr const char* WS_MANAGEMENT_MAX_ELEMENTS_LOCALNAME = "MaxElements";
    static constexpr const char* WS_MANAGEMENT_PULL_LOCALNAME = "Pull";
    static constexpr const char* WS_MANAGEMENT_RELEASE_LOCALNAME = "Release";
    static constexpr const char* WS_MANAGEMENT_ENUMERATION_MODE_LOCALNAME = "EnumerationMode";
    static constexpr const char* WS_MANAGEMENT_ENUMERATION_EPR = "EnumerateEPR";
    static constexpr const char* WS_MANAGEMENT_ENUMERATION_OBJ_AND_EPR = "EnumerateObjectAndEPR";
    static constexpr const char* WS_MANAGEMENT_FILTER_LOCALNAME = "Filter";
    static constexpr const char* WS_MANAGEMENT_IDENTIFY_LOCALNAME = "Identify";
    static constexpr const char* WS_MANAGEMENT_MAX_ENVELOPE_SIZE_LOCALNAME = "MaxEnvelopeSize";
    static constexpr const char* WS_MANAGEMENT_LOCALE_LOCALNAME = "Locale";
    static constexpr const char* WS_MANAGEMENT_XMLFRAGMENTS_LOCALNAME = "XmlFragment";
    static constexpr const char* WS_MANAGEMENT_OPERATION_TIMEOUT_LOCALNAME = "OperationTimeout";
    static constexpr const char* WS_MANAGEMENT_FRAGMENT_TRANSFER_LOCALNAME = "FragmentTransfer";
    static constexpr const char* WS_MANAGEMENT_OPTION_SET_LOCALNAME = "OptionSet";
    static constexpr const char* WS_MANAGEMENT_OPTION_LOCALNAME = "Option";
    static constexpr const char* WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR = "__cimnamespace";

    // ---- WS-Addressing element local names ----
    static constexpr const char* WS_ADDRESSING_ADDRESS_LOCALNAME = "Address";
    static constexpr const char* WS_ADDRESSING_METADATA_LOCALNAME = "Metadata";
    static constexpr const char* WS_ADDRESSING_DESTINATION_LOCALNAME = "To";
    static constexpr const char* WS_ADDRESSING_ACTION_LOCALNAME = "Action";
    static constexpr const char* WS_ADDRESSING_SOURCE_LOCALNAME = "From";
    static constexpr const char* WS_ADDRESSING_REPLY_LOCALNAME = "ReplyTo";
    static constexpr const char* WS_ADDRESSING_FAULT_LOCALNAME = "FaultTo";
    static constexpr const char* WS_ADDRESSING_MESSAGE_ID_LOCALNAME = "MessageID";
    static constexpr const char* WS_ADDRESSING_RELATES_LOCALNAME = "RelatesTo";
    static constexpr const char* WS_ADDRESSING_ENDPOINT_REFERENCE = "EndpointReference";
    static constexpr const char* WS_ADDRESSING_REFERENCE_PARAMETERS_LOCALNAME = "ReferenceParameters";

    // ---- WS-Enumeration element local names ----
    static constexpr const char* WS_ENUMERATION_ENUMERATE_LOCALNAME = "Enumerate";
    static constexpr const char* WS_ENUMERATION_ENDTO_LOCALNAME = "EndTo";
    static constexpr const char* WS_ENUMERATION_EXPIRES_LOCALNAME = "Expires";
    static constexpr const char* WS_ENUMERATION_FILTER_LOCALNAME = "Filter";
    static constexpr const char* WS_ENUMERATION_ENUMERATION_CONTEXT_LOCALNAME = "EnumerationContext";
    static constexpr const char* WS_ENUMERATION_MAX_TIME_LOCALNAME = "MaxTime";
    static constexpr const char* WS_ENUMERATION_MAX_CHARACTERS_LOCALNAME = "MaxCharacters";

    // ---- CIM-binding element local names ----
    static constexpr const char* WS_MAN_CIM_ASSOCIATED_INSTANCES_LOCALNAME = "AssociatedInstances";
    static constexpr const char* WS_MAN_CIM_ASSOCIATION_INSTANCES_LOCALNAME = "AssociationInstances";
    static constexpr const char* WS_MAN_CIM_ASSOC_CLASS_NAME_LOCALNAME = "AssociationClassName";
    static constexpr const char* WS_MAN_CIM_ROLE_LOCALNAME = "Role";
    static constexpr const char* WS_MAN_CIM_RESULT_CLASS_NAME_LOCALNAME = "ResultClassName";
    static constexpr const char* WS_MAN_CIM_RESULT_ROLE_LOCALNAME = "ResultRole";
    static constexpr const char* WS_MAN_CIM_INC_RESULT_PROPERTY_LOCALNAME = "IncludeResultProperty";
    static constexpr const char* WS_MAN_CIM_OBJECT_LOCALNAME = "Object";

    // ---- fixed texts, sent in faults as they stand ----
    static constexpr const char* WS_ERROR_DUPLICATED_TAG = "Duplicated tag";
    static constexpr const char* WS_MANAGEMENT_ERROR_UNSUPPORTED_FEATURE =
        "The specified endpoint is currently unavailable";
    static constexpr const char* WS_ADDRESSING_ERROR_INVALID_MESSAGE_INFO_HEADER_LOCALNAME =
        "InvalidMessageInformationHeader";
    static constexpr const char* WS_ADDRESSING_ERROR_INVALID_MESSAGE_INFO_HEADER_TEXT =
        "A message information header is not valid and the message cannot be processed";
    static constexpr const char* WS_ADDRESSING_ERROR_MESSAGE_INFO_HEADER_REQUIRED_LOCALNAME =
        "MessageInformationHeaderRequired";
    static constexpr const char* WS_ADDRESSING_ERROR_MESSAGE_INFO_HEADER_REQUIRED_TEXT =
        "A required message information header, To, MessageID, or Action, is not present.";
    static constexpr const char* WS_ENUMERATION_ERROR_ADDRESSING_MODE_FAULT_CODE = "UnsupportedFeature";
    static constexpr const char* WS_ENUMERATION_ERROR_ADDRESSING_MODE_MESSAGE =
        "EndTo element rejected because EnumerateEnd message is not supported.";
    static constexpr const char* WS_ENUMERATION_ERROR_MAX_ELEMENT_MESSAGE =
        "MaxElements element rejected because it has an invalid value.";
};

#endif
