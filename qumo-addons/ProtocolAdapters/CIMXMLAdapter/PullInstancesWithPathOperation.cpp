#include "PullInstancesWithPathOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::PullInstancesWithPathOperation::initialize";
const char* const kClassSource = "cimxmlpa::PullInstancesWithPathOperation::getClass()";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr PullInstancesWithPathOperation::reqParamSet(
    PullInstancesWithPathOperation::buildReqParamSet());
ParamNameSetPtr PullInstancesWithPathOperation::optParamSet(
    PullInstancesWithPathOperation::buildOptParamSet());

ParamNameSet* PullInstancesWithPathOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ENUMERATION_CONTEXT, WXNCIMStrings::MAX_OBJECT_COUNT});
}

ParamNameSet* PullInstancesWithPathOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

PullInstancesWithPathOperation::PullInstancesWithPathOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : PullInstancesWithPathOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

PullInstancesWithPathOperation::~PullInstancesWithPathOperation() {}

void PullInstancesWithPathOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    Pulled::readPull(*this, methodCall, *reqParamSet, *optParamSet, kReadSource);
}

void PullInstancesWithPathOperation::setErrorCode(int code)
{
    PullInstancesWithPathOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 7, 21, 23, 27, 28}));
}

bool PullInstancesWithPathOperation::isValid() const
{
    return getErrorCode() == 0;
}

void PullInstancesWithPathOperation::process(WXNGenericHTTPOStream& ostr,
                                             const WXNSmrPtr<WexaOperationBase>& self)
{
    _batch.begin(ostr, getOperationName(), false);
    StreamedBatch::Scope scope(_batch);
    PullInstancesWithPathOperationBase::process(ostr, self);
}

WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >
PullInstancesWithPathOperation::getResponse()
{
    return WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(
        new StreamedBatch::Response<WXNSmrPtr<IWexaObject> >(
            _batch, response,
            [this](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
                writeOne(out, instance);
            }));
}

void PullInstancesWithPathOperation::writeOne(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance)
{
    _options.write(out, instance, *this, [this](const WXNSmrPtr<IWexaObject>& found) {
        return findOriginClass(found);
    });
}

void PullInstancesWithPathOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    StreamedBatch::Scope scope(_batch);
    CIMXMLStream& ostr = _batch.stream(httpStream);
    Pulled::writeBatch<WXNSmrPtr<IWexaObject> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "PullInstancesWithPathOperation",
        [this](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
            writeOne(out, instance);
        },
        &_batch);
    ostr.flushOut();
}

WXNSmrPtr<IWexaClass> PullInstancesWithPathOperation::findOriginClass(
    const WXNSmrPtr<IWexaObject>& instance)
{
    // The class name is the Open's, as the handler hands it over.
    return Pulled::findOriginClass(getOperationHandlerContext(), getNameSpace(), getClassName(),
                                   getDeepInheritance(), *instance, kClassSource);
}

}  // namespace cimxmlpa
