#include "OpenEnumerateInstancesOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaOperationHandlerContext.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenEnumerateInstancesOperation::initialize";
const char* const kClassSource = "cimxmlpa::OpenEnumerateInstancesOperation::getClass()";

typedef WXNSmrPtr<WXNValSlist<WXNString> > NameList;
typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenEnumerateInstancesOperation::reqParamSet(
    OpenEnumerateInstancesOperation::buildReqParamSet());
ParamNameSetPtr OpenEnumerateInstancesOperation::optParamSet(
    OpenEnumerateInstancesOperation::buildOptParamSet());

ParamNameSet* OpenEnumerateInstancesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::CLASSNAME});
}

ParamNameSet* OpenEnumerateInstancesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::LOCALONLY, WXNCIMStrings::PROPERTYLIST, WXNCIMStrings::DEEPINHERITANCE,
         WXNCIMStrings::INCLUDEQUALIFIERS, WXNCIMStrings::INCLUDECLASSORIGIN,
         WXNCIMStrings::FILTER_QUERY_LANGUAGE, WXNCIMStrings::FILTER_QUERY,
         WXNCIMStrings::OPERATION_TIME_OUT, WXNCIMStrings::CONTINUE_ON_ERROR,
         WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenEnumerateInstancesOperation::OpenEnumerateInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenEnumerateInstancesOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenEnumerateInstancesOperation::~OpenEnumerateInstancesOperation() {}

void OpenEnumerateInstancesOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        if (!Pulled::readClassName(*this, call, kReadSource))
            return;
        const NameList properties = IntrinsicOperationSupport::readPropertyList(call);
        if (!properties.IsNull())
            setPropertyList(properties);
        bool origin = false;
        if (Pulled::readFlag(*this, call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin",
                             kReadSource, origin) == Pulled::REFUSED)
            return;
        setClassOrigin(origin);
        bool deep = true;
        if (Pulled::readFlag(*this, call, WXNCIMStrings::DEEPINHERITANCE, "deepInheritance",
                             kReadSource, deep) == Pulled::REFUSED)
            return;
        setDeepInheritance(deep);
        // Taken and read, and of no effect on the instances.
        if (!Pulled::readUnusedFlags(*this, call,
                                     {{WXNCIMStrings::LOCALONLY, "localOnly"},
                                      {WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers"}},
                                     kReadSource))
            return;
        // A filter is refused, yet the rest is still read and logged.
        Pulled::refuseFilters(*this, call, kReadSource, false);
        Pulled::readOpenTail(*this, call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenEnumerateInstancesOperation::setErrorCode(int code)
{
    OpenEnumerateInstancesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7, 14, 16, 22, 25, 26, 27, 28}));
}

bool OpenEnumerateInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenEnumerateInstancesOperation::process(WXNGenericHTTPOStream& ostr,
                                              const WXNSmrPtr<WexaOperationBase>& self)
{
    _batch.begin(ostr, getOperationName(), false);
    StreamedBatch::Scope scope(_batch);
    OpenEnumerateInstancesOperationBase::process(ostr, self);
}

WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >
OpenEnumerateInstancesOperation::getResponse()
{
    return WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >(
        new StreamedBatch::Response<WXNSmrPtr<IWexaObject> >(
            _batch, response,
            [this](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
                writeOne(out, instance);
            }));
}

void OpenEnumerateInstancesOperation::writeOne(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance)
{
    _options.write(out, instance, *this, [this](const WXNSmrPtr<IWexaObject>& found) {
        return findOriginClass(found);
    });
}

void OpenEnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    StreamedBatch::Scope scope(_batch);
    CIMXMLStream& ostr = _batch.stream(httpStream);
    Pulled::writeBatch<WXNSmrPtr<IWexaObject> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenEnumerateInstancesOperation",
        [this](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
            writeOne(out, instance);
        },
        &_batch);
    ostr.flushOut();
}

WXNSmrPtr<IWexaClass> OpenEnumerateInstancesOperation::findOriginClass(
    const WXNSmrPtr<IWexaObject>& instance)
{
    return Pulled::findOriginClass(getOperationHandlerContext(), getNameSpace(), getClassName(),
                                   getDeepInheritance(), *instance, kClassSource);
}

}  // namespace cimxmlpa
