#include "ReferencesOperation.h"

#include "AssociationOperationSupport.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::ReferencesOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::ReferencesOperation::writeResponse()";

}  // namespace

ParamNameSetPtr ReferencesOperation::reqParamSet(ReferencesOperation::buildReqParamSet());
ParamNameSetPtr ReferencesOperation::optParamSet(ReferencesOperation::buildOptParamSet());

ParamNameSet* ReferencesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* ReferencesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE, WXNCIMStrings::INCLUDEQUALIFIERS,
         WXNCIMStrings::INCLUDECLASSORIGIN, WXNCIMStrings::PROPERTYLIST});
}

ReferencesOperation::ReferencesOperation(IWexaOperationHandlerContext* context,
                                         WXNSmrPtr<WXNCIMMethodCall>& call,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaReferencesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

ReferencesOperation::~ReferencesOperation() {}

void ReferencesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef AssociationOperationSupport Support;
    try {
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readSource(*this, getOperationHandlerContext(), call, *reqParamSet, *optParamSet, kReadSource,
                                "Missing ObjectName parameter.", false);
        if (source.IsNull())
            return;
        setSourceInstance(source);
        // An empty filter is the same as none.
        Support::readReferenceFilters(*this, *call, kReadSource, false, false);
        Support::readObjectOptions(*this, *call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void ReferencesOperation::setErrorCode(int code)
{
    WexaReferencesOperationBase::setErrorCode(AssociationOperationSupport::keptStatus(code));
}

bool ReferencesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ReferencesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    AssociationOperationSupport::writeObjects(httpStream, *this, response->waitForResponse(),
                                              getOperationHandlerContext(), "ReferencesOperation",
                                              kWriteSource);
}

}  // namespace cimxmlpa
