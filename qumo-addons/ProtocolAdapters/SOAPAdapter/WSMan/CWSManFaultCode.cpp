#include "CWSManFaultCode.h"

#include <cstddef>

#include "SOAPDefinitions.h"
#include "WSManConstants.h"

namespace {

enum Group { NONE, WSMAN, WSA, WSEN, WSE, WXF, SOAP_ENV };
enum Code { SENDER, RECEIVER, UNKNOWN };

struct Row {
    WSManFaultCode code;
    Code value;
    const char* subcode;
    Group group;
    const char* reason;
};

// One row per fault; the reason texts go to clients as they stand.
const Row ROWS[] = {
    {WSMAN_SUCCESS, UNKNOWN, "Success", NONE, "Unknown Fault"},
    {SOAP_MUST_UNDERSTAND_FAULT, SENDER, "MustUnderstand", SOAP_ENV, "mustUnderstand not understood"},
    {WSMAN_FAULT_ACCESS_DENIED, SENDER, "AccessDenied", WSMAN,
     "The sender was not authorized to access the resource."},
    {WSA_FAULT_ACTION_NOT_SUPPORTED, SENDER, "ActionNotSupported", WSA,
     "The action is not supported by the service."},
    {WSMAN_FAULT_ALREADY_EXISTS, SENDER, "AlreadyExists", WSMAN,
     "The sender attempted to create a resource that already exists."},
    {WSEN_FAULT_CANNOT_PROCESS_FILTER, SENDER, "CannotProcessFilter", WSEN,
     "The requested filter could not be processed."},
    {WSMAN_FAULT_CANNOT_PROCESS_FILTER, SENDER, "CannotProcessFilter", WSMAN,
     "The requested filter could not be processed."},
    {WSMAN_FAULT_CONCURRENCY, SENDER, "Concurrency", WSMAN,
     "The action could not be completed due to concurrency or locking problems."},
    {WSE_FAULT_DELIVERY_MODE_REQUESTED_UNAVAILABLE, SENDER, "DeliveryModeRequestedUnavailable", WSE,
     "The requested delivery mode is not supported."},
    {WSMAN_FAULT_DELIVERY_REFUSED, RECEIVER, "DeliveryRefused", WSMAN,
     "The receiver refuses to accept delivery of events and requests that the subscription be canceled."},
    {WSA_FAULT_DESTINATION_UNREACHABLE, SENDER, "DestinationUnreachable", WSA,
     "No route can be determined to reach the destination role defined by the WS-Address To header."},
    {WSMAN_FAULT_ENCODING_LIMIT, SENDER, "EncodingLimit", WSMAN,
     "An internal encoding limit was exceeded in a request or would be violated if the message was processed."},
    {WSA_FAULT_ENDPOINT_UNAVAILABLE, RECEIVER, "EndpointUnavailable", WSA,
     "The specified endpoint is currently unavailable."},
    {WSMAN_FAULT_EVENT_DELIVER_TO_UNUSABLE, SENDER, "EventDeliverToUnusable", WSMAN,
     "The event source cannot process the subscription because it cannot connect to the event delivery "
     "endpoint as requested in the wse:Delivery element."},
    {WSE_FAULT_ENVENT_SOURCE_UNABLE_TO_PROCESS, RECEIVER, "EventSourceUnableToProcess", WSE,
     "The event source cannot process the subscription."},
    {WSEN_FAULT_FILTER_DIALECT_REQUESTED_UNAVAILABLE, SENDER, "FilterDialectRequestedUnavailable", WSEN,
     "The requested filtering dialect is not supported"},
    {WSE_FAULT_FILTERING_NOT_SUPPORTED, SENDER, "FilteringNotSupported", WSE,
     "Filtering over the event source is not supported."},
    {WSEN_FAULT_FILTERING_NOT_SUPPORTED, SENDER, "FilteringNotSupported", WSEN,
     "Filtered enumeration is not supported"},
    {WSE_FAULT_FILTERING_REQUESTED_UNAVAILABLE, SENDER, "FilteringRequestedUnavailable", WSE,
     "The requested filter dialect is not supported"},
    {WSMAN_FAULT_FRAGEMENT_DIALECT_NOT_SUPPORTED, SENDER, "FragmentDialectNotSupported", WSMAN,
     "The requested fragment filtering dialect or language is not supported."},
    {WSMAN_FAULT_INTERNAL_ERROR, RECEIVER, "InternalError", WSMAN,
     "The service cannot comply with the request due to internal processing error."},
    {WSMAN_FAULT_INVALID_BOOKMARK, SENDER, "InvalidBookmark", WSMAN,
     "The bookmark supplied with the subscription is not valid."},
    {WSEN_FAULT_INVALID_ENUMERATION_CONTEXT, RECEIVER, "InvalidEnumerationContext", WSEN,
     "The supplied enumeration context is invalide."},
    {WSE_FAULT_INVALID_EXPIRATION_TIME, SENDER, "InvalidExpirationTime", WSE, "The expiration time is not valid."},
    {WSEN_FAULT_INVALID_EXPIRATION_TIME, SENDER, "InvalidExpirationTime", WSEN, "The expiration time is not valid."},
    {WSE_FAULT_INVALID_MESSAGE, SENDER, "InvalidMessage", WSE,
     "The request message has unknown or invalid content and cannot be processed."},
    {WSA_FAULT_INVALID_MESSAGE_INFORMATION_HEADER, SENDER, "InvalidMessageInformationHeader", WSA,
     "A message information header is not valid and the message cannot be processed."},
    {WSMAN_FAULT_INVALID_OPTIONS, SENDER, "InvalidOptions", WSMAN, "One or more options are not valid."},
    {WSMAN_FAULT_INVALID_PARAMETER, SENDER, "InvalidParameter", WSMAN, "An operation parameter is not valid."},
    {WXF_FAULT_INVALID_REPRESENTATION, SENDER, "InvalidRepresentation", WXF, "The XML context is not valid."},
    {WSMAN_FAULT_INVALID_SELECTORS, SENDER, "InvalidSelectors", WSMAN,
     "The selectors for the resource or filter are not valid."},
    {WSA_FAULT_MESSAGE_INFORMATION_HEADER_REQUIRED, SENDER, "MessageInformationHeaderRequired", WSA,
     "A required header is missing."},
    {WSMAN_FAULT_NO_ACK, SENDER, "NoAck", WSMAN, "The receiver did not acknowledge the event delivery."},
    {WSMAN_FAULT_QUOTA_LIMIT, SENDER, "QuotaLimit", WSMAN, "The service is busy servicing other requests."},
    {WSMAN_FAULT_SCHEMA_VALIDATION_ERROR, SENDER, "SchemaValidationError", WSMAN,
     "The supplied SOAP violates the corresponding XML schema definition."},
    {WSMAN_FAULT_TIMED_OUT, RECEIVER, "TimedOut", WSMAN, "The operation has timed out."},
    {WSEN_FAULT_TIMED_OUT, RECEIVER, "TimedOut", WSEN, "The enumerator has timed out and is no longer valid."},
    {WSE_FAULT_UNABLE_TO_RENEW, SENDER, "UnableToRenew", WSE, "The subscription could not be renewed."},
    {WSE_FAULT_UNSUPPORTED_EXPIRATION_TYPE, SENDER, "UnsupportedExpirationType", WSE,
     "The specified expiration type is not supported."},
    {WSEN_FAULT_UNSUPPORTED_EXPIRATION_TYPE, SENDER, "UnsupportedExpirationType", WSEN,
     "The specified expiration type is not supported."},
    {WSMAN_FAULT_UNSUPPORTED_FEATURE, SENDER, "UnsupportedFeature", WSMAN, "The specified feature is not supported."},
    {WSMAN_ALREADY_EXISTS, SENDER, "AlreadyExists", WSMAN, "The instance already exists."},
    {WSEN_INVALID_ENUM_CONTEXT, RECEIVER, "InvalidEnumerationContext", WSEN, "Invalid enumeration context."},
    {WSMAN_ENCODING_LIMIT, SENDER, "EncodingLimit", WSMAN, "Encoding limit fail."},
    {WSEN_INVALID_EXPIRATION_TIME, SENDER, "InvalidExpirationTime", WSEN, "Invalid expiration time."},
    {WSMAN_FRAGMENT_DIALECT_NOT_SUPPORTED, SENDER, "FragmentDialectNotSupported", WSMAN,
     "The requested fragment filtering dialect or language is not supported."},
};

const Row* find(WSManFaultCode code)
{
    for (const Row& row : ROWS) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

void setGroup(Group group, std::string& prefix, std::string& ns)
{
    switch (group) {
    case WSMAN:
        prefix = WSManConstants::WS_MANAGEMENT_PREFIX;
        ns = WSManConstants::URI_NS_MANAGEMENT_XSD_1_0;
        break;
    case WSA:
        prefix = WSManConstants::WS_ADDRESSING_PREFIX;
        ns = WSManConstants::URI_NS_ADDRESSING_1_0_CORE;
        break;
    case WSEN:
        prefix = WSManConstants::WS_ENUMERATION_PREFIX;
        ns = WSManConstants::URI_NS_ENUMERATION_2004_09_SUBMISSION;
        break;
    case WSE:
        prefix = WSManConstants::WS_EVENTING_PREFIX;
        ns = WSManConstants::URI_NS_EVENTING_2004_08;
        break;
    case WXF:
        prefix = WSManConstants::WS_TRANSFER_PREFIX;
        ns = WSManConstants::URI_NS_TRANSFER_2004_09;
        break;
    case SOAP_ENV:
        prefix = SOAPDefinitions::SOAP_ENVELOPE_PREFIX;
        ns = SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE;
        break;
    case NONE:
        break;
    }
}

}  // namespace

std::string CWSManFaultCode::getCodeValue(WSManFaultCode code)
{
    const Row* row = find(code);
    if (row == nullptr || row->value == UNKNOWN)
        return "Unknown";
    return row->value == SENDER ? SOAPDefinitions::SOAP_FAULT_1_2_SENDER : SOAPDefinitions::SOAP_FAULT_1_2_RECEIVER;
}

std::string CWSManFaultCode::getReason(WSManFaultCode code)
{
    const Row* row = find(code);
    return row == nullptr ? "Unknown Fault" : row->reason;
}

std::string CWSManFaultCode::getSubcodeValue(WSManFaultCode code, std::string& prefix, std::string& ns)
{
    const Row* row = find(code);
    if (row == nullptr)
        return "Unknown";
    setGroup(row->group, prefix, ns);
    return row->subcode;
}
