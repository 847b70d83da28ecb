#include "EnumerationOperationSupport.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "CWexaInstanceName.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "MessageContext.h"
#include "MultiResponseWriter.h"
#include "PartialXMLPrint.h"
#include "PullReplyStream.h"
#include "SOAPEnvelope.h"
#include "WSManConstants.h"
#include "WSManagementFactory.h"
#include "WXNGenericHTTPOStream.h"

namespace {

// The reply to request, with the operation's fault in it when it failed.
void startReply(const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply, int status,
                const WXNSmrPtr<WexaBaseException>& error)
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
        WSManUtil::streamFault(reply, status, error.IsNull() ? WXNString("") : error->getMessage(), 3);
}

// Whether the request asks for wsman:TotalItemsCountEstimate.
bool estimateAsked(const WXNSmrPtr<SOAPMessage>& request)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(request);
    WXNSmrPtr<WSManagementInfo> info = context.IsNull() ? WXNSmrPtr<WSManagementInfo>() : context->getWsManInfo();
    return !info.IsNull() && info->getRequestTotalCount();
}

// The estimate in the reply's header, in the request's WS-Management
// namespace: the count, or nil (-1) when it is not known.
void addEstimate(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPMessage>& reply, int64_t count)
{
    WSManagementFactory::newInstance(request, makeDynCast<SOAPElement>(request->getEnvelope()))
        ->addTotalItemsCountEstimateElement(reply, count);
}

typedef WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > > Items;

// The items of a complete collection counted, handed on in a collection
// of their own in the same order: the count goes into the header, which is
// written before them.
Items counted(const Items& items, int64_t& count)
{
    Items copy = qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> >::newCollection(0, 0);
    {
        qumo::MultiResponseWriter<WXNSmrPtr<IWexaObject> > writer(copy);
        copy->allowComplete();
        count = 0;
        while (items->hasNext()) {
            writer.add(items->next(), true);
            ++count;
        }
    }
    return copy;
}

}  // namespace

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
        // Only an enumeration that ended at the open has a count known.
        if (estimateAsked(request))
            addEstimate(request, reply, status == 0 && opened.ended ? 0 : -1);
        WSManUtil::streamEnumerationContext(replyContext, response, context.encode());
        if (status == 0 && opened.ended)
            EndedEnumerations::keep(context.getOpHandlerContext(), opened.opener, opened.seconds);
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
    if (asked == std::numeric_limits<uint64_t>::max())
        count = 1;
    else
        count = static_cast<WXNuint32>(std::min<uint64_t>(asked, std::numeric_limits<WXNuint32>::max()));
    return true;
}

void EnumerationOperationSupport::writeOptimizedResponse(
    WXNGenericHTTPOStream& ostr, const WXNSmrPtr<SOAPMessage>& request, WXNSmrPtr<SOAPMessage>& reply, int status,
    const WXNSmrPtr<WexaBaseException>& error, const WSManUtil::EnumContext& context, bool endOfSequence,
    const WXNSmrPtr<qumo::MultiResponseCollection<WXNSmrPtr<IWexaObject> > >& items, bool fragments,
    const char* source)
{
    startReply(request, reply, status, error);
    PullReplyStream out(ostr);
    try {
        WXNSmrPtr<MessageContext> replyContext = WSManUtil::getMessageContext(reply);
        replyContext->getWsManInfo()->setOptimizeEnumeration(true);
        Items delivered = items;
        if (estimateAsked(request)) {
            // The answer that ends the sequence holds every item: their
            // number is the count. Otherwise it is not known.
            int64_t count = -1;
            if (endOfSequence)
                delivered = counted(items, count);
            addEstimate(request, reply, count);
        }
        PartialXMLPrint printer(request, reply->getEnvelope(), context.getRespType(), out, fragments);
        WSManUtil::streamInstances(replyContext, makeDynCast<SOAPElement>(reply->getEnvelope()->getBody()), delivered,
                                   context.getRespType(), printer, WSManUtil::NameListPtr(), true,
                                   WXNSmrPtr<IWexaClass>(), false, false, context.encode(), endOfSequence);
        out.flush();
    } catch (const SOAPException& e) {
        if (out.mayStillFault(source, WXNString(e.getMsg().c_str())))
            throw;
    } catch (...) {
        const SOAPString text = WSManUtil::describeCurrentException();
        if (out.mayStillFault(source, WXNString(text.c_str())))
            throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3, text);
    }
}
