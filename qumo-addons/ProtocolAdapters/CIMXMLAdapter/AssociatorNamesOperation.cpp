#include "AssociatorNamesOperation.h"

#include "AssociationOperationSupport.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::AssociatorNamesOperation::setRequest";
const char* const kCaughtSource = "cimxmlpa::AssociatorNamesOperation::setRequest()";

}  // namespace

ParamNameSetPtr AssociatorNamesOperation::reqParamSet(AssociatorNamesOperation::buildReqParamSet());
ParamNameSetPtr AssociatorNamesOperation::optParamSet(AssociatorNamesOperation::buildOptParamSet());

ParamNameSet* AssociatorNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* AssociatorNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ASSOCCLASS, WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE,
         WXNCIMStrings::RESULTROLE});
}

AssociatorNamesOperation::AssociatorNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaAssociatorNamesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

AssociatorNamesOperation::~AssociatorNamesOperation() {}

void AssociatorNamesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef AssociationOperationSupport Support;
    try {
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readSource(*this, getOperationHandlerContext(), call, *reqParamSet, *optParamSet, kReadSource,
                                "Invalid parameter value.", true);
        if (source.IsNull())
            return;
        setSourceInstance(source);
        Support::readAssociatorFilters(*this, *call, kReadSource, true);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kCaughtSource);
    }
}

void AssociatorNamesOperation::setErrorCode(int code)
{
    WexaAssociatorNamesOperationBase::setErrorCode(AssociationOperationSupport::keptStatus(code));
}

bool AssociatorNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void AssociatorNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    AssociationOperationSupport::writePaths(httpStream, *this, response->waitForResponse(),
                                            "AssociatorNamesOperation");
}

}  // namespace cimxmlpa
