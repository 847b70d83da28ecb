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

void PullInstancesWithPathOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    // The handler has copied the Open's options in by now.
    const bool deep = getDeepInheritance();
    const bool origin = getClassOrigin();
    const WXNSmrPtr<WXNValSlist<WXNString> > stored = getPropertyList();
    Pulled::writeBatch<WXNSmrPtr<IWexaObject> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "PullInstancesWithPathOperation",
        [this, deep, origin, &stored](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
            Pulled::writeInstanceWithPath(out, instance, deep, origin, stored,
                                          [this](const WXNSmrPtr<IWexaObject>& found) {
                                              return findOriginClass(found);
                                          });
        });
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
