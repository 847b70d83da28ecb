#include "ReferenceNamesOperation.h"

#include "AssociationOperationSupport.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::ReferenceNamesOperation::setRequest";

}  // namespace

ParamNameSetPtr ReferenceNamesOperation::reqParamSet(ReferenceNamesOperation::buildReqParamSet());
ParamNameSetPtr ReferenceNamesOperation::optParamSet(ReferenceNamesOperation::buildOptParamSet());

ParamNameSet* ReferenceNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* ReferenceNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE});
}

ReferenceNamesOperation::ReferenceNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaReferenceNamesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

ReferenceNamesOperation::~ReferenceNamesOperation() {}

void ReferenceNamesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef AssociationOperationSupport Support;
    try {
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readSource(*this, getOperationHandlerContext(), call, *reqParamSet, *optParamSet, kReadSource,
                                "Missing ObjectName parameter.", true);
        if (source.IsNull())
            return;
        setSourceInstance(source);
        // Both filters are handed on as they are, the empty text included.
        Support::readReferenceFilters(*this, *call, kReadSource, true, true);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void ReferenceNamesOperation::setErrorCode(int code)
{
    WexaReferenceNamesOperationBase::setErrorCode(AssociationOperationSupport::keptStatus(code));
}

bool ReferenceNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ReferenceNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    AssociationOperationSupport::writePaths(httpStream, *this, response->waitForResponse(),
                                            "ReferenceNamesOperation");
}

}  // namespace cimxmlpa
