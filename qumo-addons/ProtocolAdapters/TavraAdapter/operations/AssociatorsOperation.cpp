#include "AssociatorsOperation.h"

#include "AdapterUtils.h"
#include "CimOverTavraHttpRequest.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "ReadOperationSupport.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "TavraWexaObject.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"

namespace tavra {

namespace {

const char* const WriteSource = "tavra::AssociatorsOperation::writeResponse";

}  // namespace

AssociatorsOperation::AssociatorsOperation(IWexaOperationHandlerContext* handlerContext,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& tok,
                                           const CimOverTavraHttpRequest& mapped)
    : WexaAssociatorsOperationBase(handlerContext, 0), request(mapped), token(tok),
      context(handlerContext)
{
    initialize(mapped);
    setAuthorization(tok);
}

AssociatorsOperation::~AssociatorsOperation() {}

void AssociatorsOperation::initialize(const CimOverTavraHttpRequest& mapped)
{
    setNameSpace(mapped.getNameSpace());
    setClassName(mapped.getClassName());
    WXNSmrPtr<IWexaInstanceName> name = mapped.getInstanceName();
    if (name.IsNull() || name->isClass()) {
        setErrorCode(4);
        return;
    }
    setSourceInstance(name);
    setPropertyList(ReadOperationSupport::requestedProperties(mapped));
    setResultClass(mapped.getTavraHttpRequest().getRelationshipName());
}

bool AssociatorsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void AssociatorsOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = response->waitForResponse();
    if (status != 0) {
        AdapterUtils::log(WriteSource,
                          "Exception while writing response. err=" + WXNString::itoa(status),
                          WexaTraceLog::WEXA_ERROR);
        ReadOperationSupport::writeErrorDocument(request, ostr, status,
                                                 ReadOperationSupport::recordedMessage(*this));
        return;
    }
    visitors::VisitorConfig config(ostr, request);
    config.setOpHandlerContext(context);
    config.setWXNSocket(ostr.getSocket());
    config.setTok(token);
    config.setPropertyList(getPropertyList());
    ReadOperationSupport::render(
        request, config, ostr, *this, WriteSource, [&](visitors::TavraVisitor& visitor) {
            while (hasNext()) {
                WXNSmrPtr<IWexaValue> value = next();
                // Class-typed results of an association are left out.
                WXNSmrPtr<IWexaType> type = value->getType();
                if (!type.IsNull() && type->isClass())
                    continue;
                WXNSmrPtr<IWexaObject> object = value->getObject();
                visitors::TavraWexaObject::visitAsCopy(*object, visitor);
            }
        });
}

}  // namespace tavra
