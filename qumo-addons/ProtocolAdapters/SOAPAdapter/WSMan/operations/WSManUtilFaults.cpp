// WSManUtil: faults of a given WS-Management code, and the text of an
// exception that is no SOAP fault, which the operations answer with one.
#include "WSManUtil.h"

#include <exception>

#include "CI_Exception.h"
#include "CWSManFaultCode.h"
#include "SOAPDefinitions.h"
#include "WexaBaseException.h"

SOAPException WSManUtil::createCodeException(const WXNSmrPtr<SOAPMessage>& message, WSManFaultCode code, int sender,
                                             const SOAPString& reason)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(code, prefix, ns);
    return createException(message, subcode, sender, reason, SOAPDefinitions::SOAP_LOCALE_US, SOAPString(), prefix,
                           ns);
}

SOAPString WSManUtil::describeCurrentException()
{
    try {
        throw;
    } catch (const WexaBaseException& e) {
        return WXNStringToSoapString(e.getMessage());
    } catch (const CI_Exception& e) {
        return SOAPString(e.asString(78).data());
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}
