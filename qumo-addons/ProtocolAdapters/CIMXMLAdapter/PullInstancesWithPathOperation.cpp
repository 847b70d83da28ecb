#include "PullInstancesWithPathOperation.h"

#include "AdapterUtils.h"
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
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        WXNString context;
        if (!Pulled::readEnumerationContext(*this, call, kReadSource, context))
            return;
        setEnumerationContext(context);
        WXNuint32 count = 0;
        if (Pulled::readCount(*this, call, WXNCIMStrings::MAX_OBJECT_COUNT, "maxObjectCount",
                              kReadSource, count) == Pulled::READ)
            setMaxObjectCount(count);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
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
            WXNSmrPtr<IWexaClass> originClass;
            if (!deep || origin)
                originClass = findOriginClass(instance);
            CIMXMLUtil::streamInstanceWithPath(
                out, *instance,
                deep ? stored : buildDeepInheritancePropertyList(instance, originClass), true,
                originClass, origin);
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

WXNSmrPtr<WXNValSlist<WXNString> > PullInstancesWithPathOperation::buildDeepInheritancePropertyList(
    const WXNSmrPtr<IWexaObject>& theInstance, const WXNSmrPtr<IWexaClass>& requestedClass)
{
    return Pulled::buildDeepInheritancePropertyList(getPropertyList(), theInstance, requestedClass);
}

}  // namespace cimxmlpa
