#include <gtest/gtest.h>

#include <string>

#include "CWSManFaultCode.h"

namespace {

const char* const WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd";
const char* const WSA = "http://www.w3.org/2005/08/addressing";
const char* const WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration";
const char* const WSE = "http://schemas.xmlsoap.org/ws/2004/08/eventing";
const char* const WXF = "http://schemas.xmlsoap.org/ws/2004/09/transfer";
const char* const SOAP = "http://www.w3.org/2003/05/soap-envelope";

struct Row {
    int code;
    const char* value;
    const char* subcode;
    const char* prefix;
    const char* ns;
    const char* reason;
};

// Every row of the table, reason texts as clients receive them.
const Row ROWS[] = {
    {1, "Sender", "MustUnderstand", "s", SOAP, "mustUnderstand not understood"},
    {2000, "Sender", "AccessDenied", "wsman", WSMAN, "The sender was not authorized to access the resource."},
    {2001, "Sender", "ActionNotSupported", "wsa", WSA, "The action is not supported by the service."},
    {2002, "Sender", "AlreadyExists", "wsman", WSMAN, "The sender attempted to create a resource that already exists."},
    {2003, "Sender", "CannotProcessFilter", "wsen", WSEN, "The requested filter could not be processed."},
    {2004, "Sender", "CannotProcessFilter", "wsman", WSMAN, "The requested filter could not be processed."},
    {2005, "Sender", "Concurrency", "wsman", WSMAN,
     "The action could not be completed due to concurrency or locking problems."},
    {2006, "Sender", "DeliveryModeRequestedUnavailable", "wse", WSE, "The requested delivery mode is not supported."},
    {2007, "Receiver", "DeliveryRefused", "wsman", WSMAN,
     "The receiver refuses to accept delivery of events and requests that the subscription be canceled."},
    {2008, "Sender", "DestinationUnreachable", "wsa", WSA,
     "No route can be determined to reach the destination role defined by the WS-Address To header."},
    {2009, "Sender", "EncodingLimit", "wsman", WSMAN,
     "An internal encoding limit was exceeded in a request or would be violated if the message was processed."},
    {2010, "Receiver", "EndpointUnavailable", "wsa", WSA, "The specified endpoint is currently unavailable."},
    {2011, "Sender", "EventDeliverToUnusable", "wsman", WSMAN,
     "The event source cannot process the subscription because it cannot connect to the event delivery endpoint as "
     "requested in the wse:Delivery element."},
    {2012, "Receiver", "EventSourceUnableToProcess", "wse", WSE, "The event source cannot process the subscription."},
    {2013, "Sender", "FilterDialectRequestedUnavailable", "wsen", WSEN,
     "The requested filtering dialect is not supported"},
    {2014, "Sender", "FilteringNotSupported", "wse", WSE, "Filtering over the event source is not supported."},
    {2015, "Sender", "FilteringNotSupported", "wsen", WSEN, "Filtered enumeration is not supported"},
    {2016, "Sender", "FilteringRequestedUnavailable", "wse", WSE, "The requested filter dialect is not supported"},
    {2017, "Sender", "FragmentDialectNotSupported", "wsman", WSMAN,
     "The requested fragment filtering dialect or language is not supported."},
    {2018, "Receiver", "InternalError", "wsman", WSMAN,
     "The service cannot comply with the request due to internal processing error."},
    {2019, "Sender", "InvalidBookmark", "wsman", WSMAN, "The bookmark supplied with the subscription is not valid."},
    {2020, "Receiver", "InvalidEnumerationContext", "wsen", WSEN, "The supplied enumeration context is invalide."},
    {2021, "Sender", "InvalidExpirationTime", "wse", WSE, "The expiration time is not valid."},
    {2022, "Sender", "InvalidExpirationTime", "wsen", WSEN, "The expiration time is not valid."},
    {2023, "Sender", "InvalidMessage", "wse", WSE,
     "The request message has unknown or invalid content and cannot be processed."},
    {2024, "Sender", "InvalidMessageInformationHeader", "wsa", WSA,
     "A message information header is not valid and the message cannot be processed."},
    {2025, "Sender", "InvalidOptions", "wsman", WSMAN, "One or more options are not valid."},
    {2026, "Sender", "InvalidParameter", "wsman", WSMAN, "An operation parameter is not valid."},
    {2027, "Sender", "InvalidRepresentation", "wxf", WXF, "The XML context is not valid."},
    {2028, "Sender", "InvalidSelectors", "wsman", WSMAN, "The selectors for the resource or filter are not valid."},
    {2029, "Sender", "MessageInformationHeaderRequired", "wsa", WSA, "A required header is missing."},
    {2030, "Sender", "NoAck", "wsman", WSMAN, "The receiver did not acknowledge the event delivery."},
    {2031, "Sender", "QuotaLimit", "wsman", WSMAN, "The service is busy servicing other requests."},
    {2032, "Sender", "SchemaValidationError", "wsman", WSMAN,
     "The supplied SOAP violates the corresponding XML schema definition."},
    {2033, "Receiver", "TimedOut", "wsman", WSMAN, "The operation has timed out."},
    {2034, "Receiver", "TimedOut", "wsen", WSEN, "The enumerator has timed out and is no longer valid."},
    {2035, "Sender", "UnableToRenew", "wse", WSE, "The subscription could not be renewed."},
    {2036, "Sender", "UnsupportedExpirationType", "wse", WSE, "The specified expiration type is not supported."},
    {2037, "Sender", "UnsupportedExpirationType", "wsen", WSEN, "The specified expiration type is not supported."},
    {2038, "Sender", "UnsupportedFeature", "wsman", WSMAN, "The specified feature is not supported."},
    {2039, "Sender", "AlreadyExists", "wsman", WSMAN, "The instance already exists."},
    {2040, "Receiver", "InvalidEnumerationContext", "wsen", WSEN, "Invalid enumeration context."},
    {2041, "Sender", "EncodingLimit", "wsman", WSMAN, "Encoding limit fail."},
    {2042, "Sender", "InvalidExpirationTime", "wsen", WSEN, "Invalid expiration time."},
    {2043, "Sender", "FragmentDialectNotSupported", "wsman", WSMAN,
     "The requested fragment filtering dialect or language is not supported."},
};

}  // namespace

TEST(WSManFaultTable, EveryRow)
{
    ASSERT_EQ(45u, sizeof ROWS / sizeof ROWS[0]);  // code 1 and the 44 WS-Management faults
    for (const Row& row : ROWS) {
        const WSManFaultCode code = static_cast<WSManFaultCode>(row.code);
        std::string prefix = "unset";
        std::string ns = "unset";
        EXPECT_EQ(row.subcode, CWSManFaultCode::getSubcodeValue(code, prefix, ns)) << row.code;
        EXPECT_EQ(row.prefix, prefix) << row.code;
        EXPECT_EQ(row.ns, ns) << row.code;
        EXPECT_EQ(row.value, CWSManFaultCode::getCodeValue(code)) << row.code;
        EXPECT_EQ(row.reason, CWSManFaultCode::getReason(code)) << row.code;
    }
}

TEST(WSManFaultTable, OutsideTheTableAndSuccessLeaveTheNamespaceAlone)
{
    struct Case {
        int code;
        const char* subcode;
    } cases[] = {{0, "Success"}, {2044, "Unknown"}, {2, "Unknown"}, {1999, "Unknown"}, {-1, "Unknown"}};
    for (const Case& c : cases) {
        const WSManFaultCode code = static_cast<WSManFaultCode>(c.code);
        std::string prefix = "p";
        std::string ns = "u";
        EXPECT_EQ(c.subcode, CWSManFaultCode::getSubcodeValue(code, prefix, ns)) << c.code;
        EXPECT_EQ("p", prefix) << c.code;
        EXPECT_EQ("u", ns) << c.code;
        EXPECT_EQ("Unknown", CWSManFaultCode::getCodeValue(code)) << c.code;
        EXPECT_EQ("Unknown Fault", CWSManFaultCode::getReason(code)) << c.code;
    }
}
