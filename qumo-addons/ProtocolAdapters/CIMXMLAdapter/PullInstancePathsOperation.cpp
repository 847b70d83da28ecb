#include "PullInstancePathsOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::PullInstancePathsOperation::initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr PullInstancePathsOperation::reqParamSet(
    PullInstancePathsOperation::buildReqParamSet());
ParamNameSetPtr PullInstancePathsOperation::optParamSet(
    PullInstancePathsOperation::buildOptParamSet());

ParamNameSet* PullInstancePathsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ENUMERATION_CONTEXT, WXNCIMStrings::MAX_OBJECT_COUNT});
}

ParamNameSet* PullInstancePathsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

PullInstancePathsOperation::PullInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : PullInstancePathsOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

PullInstancePathsOperation::~PullInstancePathsOperation() {}

void PullInstancePathsOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    Pulled::readPull(*this, methodCall, *reqParamSet, *optParamSet, kReadSource);
}

void PullInstancePathsOperation::setErrorCode(int code)
{
    PullInstancePathsOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 7, 21, 23, 27, 28}));
}

bool PullInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void PullInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream, CIMXMLBlockSender::Sending::WritersThread);
    Pulled::writeBatch<WXNSmrPtr<IWexaInstanceName> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "PullInstancePathsOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamInstancePath(out, *name, true, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
