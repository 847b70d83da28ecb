#include "AssociatorsOperation.h"

#include "AssociationOperationSupport.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::AssociatorsOperation::setRequest()";
const char* const kOriginSource = "cimxmlpa::AssociatorsOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::AssociatorsOperation::writeResponse()";

}  // namespace

ParamNameSetPtr AssociatorsOperation::reqParamSet(AssociatorsOperation::buildReqParamSet());
ParamNameSetPtr AssociatorsOperation::optParamSet(AssociatorsOperation::buildOptParamSet());

ParamNameSet* AssociatorsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* AssociatorsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ASSOCCLASS, WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE,
         WXNCIMStrings::RESULTROLE, WXNCIMStrings::INCLUDECLASSORIGIN,
         WXNCIMStrings::INCLUDEQUALIFIERS, WXNCIMStrings::PROPERTYLIST});
}

AssociatorsOperation::AssociatorsOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<WXNCIMMethodCall>& call,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaAssociatorsOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

AssociatorsOperation::~AssociatorsOperation() {}

void AssociatorsOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef AssociationOperationSupport Support;
    try {
        const WXNSmrPtr<IWexaInstanceName> source = Support::readSource(
            *this, getOperationHandlerContext(), call, *reqParamSet, *optParamSet, kReadSource,
            "Missing required parameter OBJECTNAME, or OBJECTNAME is not a REFERENCE type", false);
        if (source.IsNull())
            return;
        setSourceInstance(source);
        Support::readAssociatorFilters(*this, *call, kReadSource, false);
        Support::readObjectOptions(*this, *call, kOriginSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void AssociatorsOperation::setErrorCode(int code)
{
    WexaAssociatorsOperationBase::setErrorCode(AssociationOperationSupport::keptStatus(code));
}

bool AssociatorsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void AssociatorsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    AssociationOperationSupport::writeObjects(httpStream, *this, response->waitForResponse(),
                                              getOperationHandlerContext(),
                                              "AssociatorsOperation", kWriteSource);
}

}  // namespace cimxmlpa
