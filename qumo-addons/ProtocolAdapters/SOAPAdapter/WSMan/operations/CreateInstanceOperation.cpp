#include "CreateInstanceOperation.h"

#include "CWexaBaseObject.h"
#include "CWexaObject.h"
#include "CreateModifyUtils.h"
#include "IWexaInstanceName.h"
#include "MessageContext.h"
#include "SOAPEnvelope.h"
#include "WSManUtil.h"
#include "WXNGenericHTTPOStream.h"

namespace {

const char* const TRANSFER_PREFIX = "wxf";
const char* const TRANSFER_URI = "http://schemas.xmlsoap.org/ws/2004/09/transfer";

}  // namespace

CreateInstanceOperation::CreateInstanceOperation(IWexaOperationHandlerContext* context,
                                                 WXNSmrPtr<SOAPMessage>& requestMessage,
                                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaCreateInstanceOperationBase(context), mptr_requestSoapMessage(requestMessage)
{
    try {
        initialize(requestMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // A request missing what must be read (its header model, the body)
        // is the sender's error.
        throw WSManUtil::createCodeException(requestMessage, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
    setAuthorization(token);
}

CreateInstanceOperation::~CreateInstanceOperation() {}

void CreateInstanceOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(requestMessage);
    WXNSmrPtr<WSManagementInfo> info = context->getWsManInfo();
    const WXNString nameSpace = WSManUtil::soapStringPtrToWXNString(context->getCimNameSpace());
    setNameSpace(nameSpace);
    const WXNString className = WSManUtil::soapStringPtrToWXNString(info->getTargetCIMClass());
    setClassName(className);
    CreateModifyUtils utils;
    WSManUtil::PropertyListPtr properties =
        utils.bodyInstanceSetToPropertyList(nameSpace, className, requestMessage, info);
    setInstance(WXNSmrPtr<IWexaObject>(new CWexaBaseObject(nameSpace, className, WXNString(""), properties)));
}

bool CreateInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void CreateInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             WSManUtil::describeCurrentException());
    }
    const WXNSmrPtr<SOAPMessage>& reply = mptr_responseSoapMessage;
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    try {
        WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(reply->getEnvelope()->getBody());
        CWexaObject empty(WXNString(""), WXNString(""), WXNString(""), WXNSmrPtr<WSManUtil::PropertyList>());
        // ResourceCreated is the endpoint reference itself.
        WXNSmrPtr<SOAPElement> created = SOAPElement::makeElement("ResourceCreated", TRANSFER_PREFIX, TRANSFER_URI);
        WSManUtil::addReferenceContent(WSManUtil::getMessageContext(mptr_requestSoapMessage), created,
                                       getInstanceName(), empty, WXNString());
        body->addChildElement(created);
        created->setParent(body);
        reply->getEnvelope()->addNamespaceDeclaration(TRANSFER_PREFIX, TRANSFER_URI);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // The status is 0 here: the writer's own failure, with its text.
        throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    WSManUtil::streamXml(reply, ostr);
}
