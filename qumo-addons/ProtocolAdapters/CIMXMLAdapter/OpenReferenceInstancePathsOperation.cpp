#include "OpenReferenceInstancePathsOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenReferenceInstancePathsOperation::initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenReferenceInstancePathsOperation::reqParamSet(
    OpenReferenceInstancePathsOperation::buildReqParamSet());
ParamNameSetPtr OpenReferenceInstancePathsOperation::optParamSet(
    OpenReferenceInstancePathsOperation::buildOptParamSet());

ParamNameSet* OpenReferenceInstancePathsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::INSTANCENAME});
}

ParamNameSet* OpenReferenceInstancePathsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE, WXNCIMStrings::FILTER_QUERY_LANGUAGE,
         WXNCIMStrings::FILTER_QUERY, WXNCIMStrings::OPERATION_TIME_OUT,
         WXNCIMStrings::CONTINUE_ON_ERROR, WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenReferenceInstancePathsOperation::OpenReferenceInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenReferenceInstancePathsOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenReferenceInstancePathsOperation::~OpenReferenceInstancePathsOperation() {}

void OpenReferenceInstancePathsOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        if (!Pulled::readAssociationSource(*this, call, kReadSource))
            return;
        // A filter is refused, yet the rest is still read and logged.
        Pulled::refuseFilters(*this, call, kReadSource, false);
        Pulled::readOpenTail(*this, call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenReferenceInstancePathsOperation::setErrorCode(int code)
{
    OpenReferenceInstancePathsOperationBase::setErrorCode(
        // An unknown source class is a bad InstanceName, as the classic
        // association operations answer it.
        IntrinsicOperationSupport::keepStatus(code == 5 ? 4 : code,
                                              {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}));
}

bool OpenReferenceInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenReferenceInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream, CIMXMLBlockSender::Sending::WritersThread);
    Pulled::writeBatch<WXNSmrPtr<IWexaInstanceName> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenReferenceInstancePathsOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamInstancePath(out, *name, true, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
