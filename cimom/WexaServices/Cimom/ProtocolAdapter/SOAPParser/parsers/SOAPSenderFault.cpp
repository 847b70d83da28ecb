#include "SOAPSenderFault.h"

#include "SOAPDefinitions.h"

void raiseSOAPSenderFault(SOAPException exception)
{
    WXNSmrPtr<SOAPMessage> faultMessage = exception.createFaultMessage();
    WXNSmrPtr<SOAPFault> fault = faultMessage->getEnvelope()->getBody()->getFault();
    fault->addSenderFault();
    fault->appendFaultReasonText(exception.getMsg(), SOAPDefinitions::SOAP_LOCALE_US);
    throw exception;
}
