#include "EnumerationOperationSupport.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "CloseEnumerationOperationBase.h"
#include "CWexaInstanceName.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "IWexaType.h"
#include "MessageContext.h"
#include "PartialXMLPrint.h"
#include "PullReplyStream.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"
#include "WSManagementFactory.h"
#include "WXNGenericHTTPOStream.h"

void EnumerationOperationSupport::startReply(const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply,
                                             int status, const WXNSmrPtr<WexaBaseException>& error)
{
    try {
        reply = WSManUtil::makeResponseFromRequest(request);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(request, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    if (status != 0)
        WSManUtil::streamFault(reply, status, error, 3);
}

WXNString EnumerationOperationSupport::givenUp()
{
    return "The items of this enumeration that an earlier reply could not hold within its MaxEnvelopeSize were "
           "given up: the server keeps at most " +
           WXNString::ultoa(KeptEnumerations::ITEM_LIMIT) + " such items";
}

WXNuint32 EnumerationOperationSupport::countWithin(const WXNSmrPtr<SOAPMessage>& request, uint64_t count)
{
    const unsigned long long limit = request.IsNull() ? ~0ULL : request->getMessageSize();
    const uint64_t most = std::max<uint64_t>(1, limit / MIN_ITEM_BYTES);
    return static_cast<WXNuint32>(std::min<uint64_t>(std::min(count, most), std::numeric_limits<WXNuint32>::max()));
}

bool EnumerationOperationSupport::estimateAsked(const WXNSmrPtr<SOAPMessage>& request)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(request);
    WXNSmrPtr<WSManagementInfo> info = context.IsNull() ? WXNSmrPtr<WSManagementInfo>() : context->getWsManInfo();
    return !info.IsNull() && info->getRequestTotalCount();
}

void EnumerationOperationSupport::answerEstimate(const WXNSmrPtr<SOAPMessage>& request,
                                                 const WXNSmrPtr<SOAPMessage>& reply, int64_t count)
{
    if (!estimateAsked(request))
        return;
    WSManagementFactory::newInstance(request, makeDynCast<SOAPElement>(request->getEnvelope()))
        ->addTotalItemsCountEstimateElement(reply, count);
}

void EnumerationOperationSupport::readRequest(const WXNSmrPtr<SOAPMessage>& request,
                                              const std::function<void()>& read)
{
    try {
        read();
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // A request missing what must be read (its header model, the
        // filter's Object) is the sender's error.
        throw WSManUtil::createCodeException(request, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
}

EnumerationOperationSupport::Source EnumerationOperationSupport::readSource(const WXNSmrPtr<SOAPMessage>& request)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(request);
    WXNSmrPtr<WSManCimInfo> cim = context->getWSManCimInfo();
    if (cim.IsNull() || cim->getObjectWsManInfo().IsNull())
        throw std::invalid_argument("The association filter has no Object endpoint reference");
    WXNSmrPtr<WSManagementInfo> info = cim->getObjectWsManInfo();
    Source source;
    source.nameSpace = WSManUtil::soapStringPtrToWXNString(cim->getFromSelectorSet("__cimnamespace"));
    source.className = WSManUtil::soapStringPtrToWXNString(info->getTargetCIMClass());
    if (source.className.isNull())
        return source;
    WXNSmrPtr<IWexaInstanceName> name(new CWexaInstanceName(
        source.className, WSManUtil::wsmanSelectorSetToPropertyList(info), WXNSmrPtr<IWexaNameSpacePath>()));
    if (!name->isClass())
        source.instance = name;
    return source;
}

WSManUtil::RESPONSE_TYPE EnumerationOperationSupport::itemForm(const WXNSmrPtr<SOAPMessage>& request)
{
    WXNSmrPtr<WSManagementInfo> info = WSManUtil::getMessageContext(request)->getWsManInfo();
    SOAPStringPtr mode = info.IsNull() ? SOAPStringPtr() : info->getEnumerationMode();
    if (mode.IsNull())
        return WSManUtil::PULL_RSP;
    if (*mode == WSManConstants::WS_MANAGEMENT_ENUMERATION_OBJ_AND_EPR)
        return WSManUtil::PULL_WITH_PATH_RSP;
    if (*mode == WSManConstants::WS_MANAGEMENT_ENUMERATION_EPR)
        return WSManUtil::PULL_ONLY_PATH_RSP;
    return WSManUtil::PULL_RSP;
}

void EnumerationOperationSupport::writeEnumerateResponse(WXNGenericHTTPOStream& ostr,
                                                         const WXNSmrPtr<SOAPMessage>& request,
                                                         WXNSmrPtr<SOAPMessage>& reply, int status,
                                                         const WXNSmrPtr<WexaBaseException>& error, bool enumPrefix,
                                                         const WSManUtil::EnumContext& context,
                                                         const Opened& opened)
{
    startReply(request, reply, status, error);
    try {
        WXNSmrPtr<MessageContext> replyContext = WSManUtil::getMessageContext(reply);
        WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(reply->getEnvelope()->getBody());
        const std::pair<SOAPStringPtr, SOAPStringPtr> names =
            enumPrefix ? WSManUtil::getWSEnPrefixUri(replyContext)
                       : WSManUtil::getPrefixUriForResponseEnumerate(replyContext);
        WXNSmrPtr<SOAPElement> response =
            SOAPElement::makeElement(SOAPStringPtr(new SOAPString("EnumerateResponse")), names.first, names.second);
        body->addChildElement(response);
        response->setParent(body);
        answerEstimate(request, reply, status == 0 ? opened.count : -1);
        WSManUtil::streamEnumerationContext(replyContext, response, context.encode());
        if (status == 0 && opened.ended) {
            // Nothing was left: the whole enumeration is what it gave.
            KeptEnumerations::Kept nothingLeft;
            nothingLeft.ended = true;
            nothingLeft.count = opened.count < 0 ? 0 : opened.count;
            KeptEnumerations::keep(context.getOpHandlerContext(), opened.opener, opened.seconds, nothingLeft);
        }
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    WSManUtil::streamXml(reply, ostr);
}

bool EnumerationOperationSupport::optimizedCount(const WXNSmrPtr<SOAPMessage>& request, WXNuint32& count)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(request);
    WXNSmrPtr<WSManagementInfo> info = context.IsNull() ? WXNSmrPtr<WSManagementInfo>() : context->getWsManInfo();
    if (info.IsNull() || !info->getOptimizeEnumeration())
        return false;
    const uint64_t asked = info->getMaxElements();
    count = countWithin(request, asked == std::numeric_limits<uint64_t>::max() ? 1 : asked);
    return true;
}

WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > EnumerationOperationSupport::objectsOf(
    const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaValue> > >& values, bool taken)
{
    WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> > items;
    while (taken && values->hasNext()) {
        const WXNSmrPtr<IWexaValue> value = values->next();
        const WXNSmrPtr<IWexaType> type = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
        if (type.IsNull() || !type->isObject() || type->isArray())
            continue;
        const WXNSmrPtr<IWexaObject> object = value->getObject();
        if (!object.IsNull())
            items.kept.push_back(object);
    }
    return items;
}

void EnumerationOperationSupport::streamItems(const WXNSmrPtr<SOAPMessage>& reply, PartialXMLPrint& printer,
                                              WSManUtil::ReplyItems<WXNSmrPtr<IWexaObject> >& items,
                                              WSManUtil::RESPONSE_TYPE form,
                                              const WSManUtil::NameListPtr& propertyList, const WXNString& context,
                                              bool ends)
{
    WSManUtil::streamInstances(WSManUtil::getMessageContext(reply),
                               makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()), items, form, printer,
                               propertyList, true, WXNSmrPtr<IWexaClass>(), false, false, context, ends);
}

void EnumerationOperationSupport::streamItems(const WXNSmrPtr<SOAPMessage>& reply, PartialXMLPrint& printer,
                                              WSManUtil::ReplyItems<WXNSmrPtr<IWexaInstanceName> >& items,
                                              WSManUtil::RESPONSE_TYPE, const WSManUtil::NameListPtr&,
                                              const WXNString& context, bool ends)
{
    // Names are bare EPRs whatever form a context names.
    WSManUtil::streamInstanceNames(WSManUtil::getMessageContext(reply),
                                   makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()), items,
                                   WSManUtil::PULL_RSP, printer, context, ends);
}

void EnumerationOperationSupport::closeEnumeration(IWexaOperationHandlerContext* handler, const WexaOperationBase& op,
                                                   const WXNString& context, const char* source)
{
    CloseEnumerationOperationBase::closeFor(handler, op, context, source);
}

void EnumerationOperationSupport::markOptimized(const WXNSmrPtr<SOAPMessage>& request,
                                                const WXNSmrPtr<SOAPMessage>& reply, int64_t count)
{
    WSManUtil::getMessageContext(reply)->getWsManInfo()->setOptimizeEnumeration(true);
    answerEstimate(request, reply, count);
}
