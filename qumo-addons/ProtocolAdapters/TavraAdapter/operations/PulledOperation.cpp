#include "PulledOperation.h"

#include <vector>

#include "CimOverTavraHttpRequest.h"
#include "IPullInstancesWithPathOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalPullInstancesWithPathOperation.h"
#include "ReadOperationSupport.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "TavraWexaObject.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"

namespace tavra {

namespace {

const char* const StreamSource = "PulledOperation::streamInstances";

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

}  // namespace

PulledOperation::PulledOperation(IWexaOperationHandlerContext* handlerContext,
                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                 const CimOverTavraHttpRequest& mapped)
    : PullInstancesWithPathOperationBase(handlerContext), tavraCimRequest(mapped), tok(token),
      opContext(handlerContext)
{
}

PulledOperation::~PulledOperation() {}

void PulledOperation::process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>&)
{
    setPropertyList(ReadOperationSupport::requestedProperties(tavraCimRequest));
    const int perPage = tavraCimRequest.getTavraHttpRequest().getPerPage();
    const WXNString context = isOpenEnumeration(tavraCimRequest)
                                  ? createEnumerationContext(opContext, tavraCimRequest, tok)
                                  : tavraCimRequest.getPullContext();
    streamInstances(ostr, context, perPage);
}

bool PulledOperation::isValid() const
{
    return true;
}

void PulledOperation::writeResponse(WXNGenericHTTPOStream&) {}

WXNString PulledOperation::createEnumerationContext(
    IWexaOperationHandlerContext*, const CimOverTavraHttpRequest&,
    const WXNSmrPtr<qumo::security::ISecurityToken>&)
{
    return WXNString("");
}

bool PulledOperation::isOpenEnumeration(const CimOverTavraHttpRequest& request)
{
    const WXNString context = request.getPullContext();
    return context.isNull() || context.length() == 0;
}

void PulledOperation::streamInstances(WXNGenericHTTPOStream& ostr, const WXNString& context,
                                      int perPage) const
{
    std::vector<WXNSmrPtr<IWexaObject> > page;
    bool endOfSequence = true;
    if (!context.isNull() && context.length() != 0 && opContext != nullptr) {
        WXNSmrPtr<qumo::LocalPullInstancesWithPathOperation> local(
            new qumo::LocalPullInstancesWithPathOperation(context, perPage));
        // The handler serves a pull only to the enumeration's opener: the
        // context of another caller reads as unknown.
        local->setAuthorization(tok);
        WXNSmrPtr<IPullInstancesWithPathOperation> pull;
        ForceCopySmrPtr(pull, local);
        opContext->getOperationHandler().handlePullInstancesWithPath(pull);
        while (static_cast<int>(page.size()) < perPage && pull->hasNext()) {
            WXNSmrPtr<IWexaObject> object = pull->next();
            if (!object.IsNull())
                page.push_back(object);
        }
        endOfSequence = pull->getEndOfSequence();
    }
    if (page.empty())
        // No batch behind the context the request named.
        TavraException::throwException(StreamSource, "Invalid Context",
                                       CIM_ERR_INVALID_ENUMERATION_CONTEXT);

    visitors::VisitorConfig config(ostr, tavraCimRequest);
    config.setOpHandlerContext(opContext);
    config.setWXNSocket(ostr.getSocket());
    config.setTok(tok);
    config.setEnumerationContext(endOfSequence ? std::string() : text(context));
    config.setPropertyList(getPropertyList());
    // A failure while rendering sends the error document, never a part of
    // the page; the status goes on this operation.
    ReadOperationSupport::render(tavraCimRequest, config, ostr,
                                 const_cast<PulledOperation&>(*this), StreamSource,
                                 [&](visitors::TavraVisitor& visitor) {
                                     for (const WXNSmrPtr<IWexaObject>& object : page) {
                                         visitors::TavraWexaObject::visitAsCopy(*object, visitor);
                                     }
                                 });
}

}  // namespace tavra
