#include "CreateInstanceOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "CreateModifyUtils.h"
#include "WriteOperationSupport.h"

namespace tavra {

namespace {

const char* const WriteSource = "cimxmlpa::CreateInstanceOperation::writeResponse";

}  // namespace

CreateInstanceOperation::CreateInstanceOperation(IWexaOperationHandlerContext* context,
                                                 const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                                 const CimOverTavraHttpRequest& request)
    : WexaCreateInstanceOperationBase(context), tavraCimRequest(request)
{
    initialize(request);
    setAuthorization(token);
}

CreateInstanceOperation::~CreateInstanceOperation() {}

void CreateInstanceOperation::initialize(const CimOverTavraHttpRequest& request)
{
    setNameSpace(request.getNameSpace());
    const WXNString className = request.getClassName();
    if (className.isNull() || className.length() == 0)
        setErrorCode(4);
    setClassName(className);
    // An absent instance is refused by the handler ("Null object found in
    // request.").
    CreateModifyUtils utils;
    setInstance(utils.makeWexaObject(request));
}

bool CreateInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void CreateInstanceOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    WriteOperationSupport::writeResponse(tavraCimRequest, *this, ostr, WriteSource);
}

}  // namespace tavra
