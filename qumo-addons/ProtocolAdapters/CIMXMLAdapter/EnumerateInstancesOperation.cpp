#include "EnumerateInstancesOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "CIMXMLWriter.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNCIMStrings.h"
#include "CIMXMLStream.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::EnumerateInstancesOperation::initialize";
const char* const kClassSource = "cimxmlpa::EnumerateInstancesOperation::getClass()";

typedef WXNSmrPtr<WXNValSlist<WXNString> > NameList;

}  // namespace

ParamNameSetPtr EnumerateInstancesOperation::reqParamSet(
    EnumerateInstancesOperation::buildReqParamSet());
ParamNameSetPtr EnumerateInstancesOperation::optParamSet(
    EnumerateInstancesOperation::buildOptParamSet());

ParamNameSet* EnumerateInstancesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::CLASSNAME});
}

ParamNameSet* EnumerateInstancesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::LOCALONLY, WXNCIMStrings::PROPERTYLIST, WXNCIMStrings::DEEPINHERITANCE,
         WXNCIMStrings::INCLUDEQUALIFIERS, WXNCIMStrings::INCLUDECLASSORIGIN});
}

EnumerateInstancesOperation::EnumerateInstancesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaEnumerateInstancesOperationBase(context, 0)
{
    setAuthorization(token);
    initialize(call);
}

EnumerateInstancesOperation::~EnumerateInstancesOperation() {}

void EnumerateInstancesOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNString className = call->getParameterValueByName(WXNCIMStrings::CLASSNAME);
        if (className.length() == 0) {
            AdapterUtils::log(kReadSource, "Missing ClassName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setClassName(className);
        const NameList properties = Support::readPropertyList(*call);
        if (!properties.IsNull())
            setPropertyList(properties);
        bool origin = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kReadSource,
                              origin) == Support::REFUSED)
            return;
        setClassOrigin(origin);
        bool deep = true;
        if (Support::readFlag(*this, *call, WXNCIMStrings::DEEPINHERITANCE, "deepInheritance", kReadSource, deep) ==
            Support::REFUSED)
            return;
        setDeepInheritance(deep);
        // Taken and read, and of no effect on instances.
        if (!Support::readUnusedFlags(*this, *call,
                                      {{WXNCIMStrings::LOCALONLY, "localOnly"},
                                       {WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers"}},
                                      kReadSource))
            return;
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void EnumerateInstancesOperation::setErrorCode(int code)
{
    WexaEnumerateInstancesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7}));
}

bool EnumerateInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void EnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    const bool deep = getDeepInheritance();
    const bool origin = getClassOrigin();
    const NameList stored = getPropertyList();
    // Made once: even a null handle costs an allocation.
    WXNSmrPtr<IWexaClass> originClass;
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "EnumerateInstancesOperation",
        [this, deep, origin, &stored, &originClass](CIMXMLStream& out,
                                                    const WXNSmrPtr<IWexaObject>& instance) {
            if (!deep || origin)
                originClass = findOriginClass(instance);
            // The common case writes with the stored list as it is, without a
            // counted copy per instance.
            if (deep) {
                CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::NAMED_INSTANCE, *instance,
                                              stored, true, originClass, origin);
                return;
            }
            CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::NAMED_INSTANCE, *instance,
                                          buildDeepInheritancePropertyList(instance, originClass),
                                          true, originClass, origin);
        });
    ostr.flushOut();
}

WXNSmrPtr<IWexaClass> EnumerateInstancesOperation::findOriginClass(
    const WXNSmrPtr<IWexaObject>& instance)
{
    const WXNString& instanceClass = instance->getClassName();
    IWexaOperationHandlerContext* context = getOperationHandlerContext();
    WXNSmrPtr<IWexaClass> metadata;
    if (context != nullptr)
        metadata = context->getClass(getNameSpace(), instanceClass);
    if (metadata.IsNull()) {
        AdapterUtils::log(kClassSource,
                          "Unable to find metadata for class '" + instanceClass + "'",
                          WexaTraceLog::WEXA_ERROR);
        return WXNSmrPtr<IWexaClass>();
    }
    if (getDeepInheritance())
        return metadata;
    const WXNString requested = getClassName();
    for (WXNSmrPtr<IWexaClass> c = metadata; !c.IsNull(); c = c->getBaseClass()) {
        if (c->getName().equalsIgnoreCase(requested))
            return c;
    }
    AdapterUtils::log(kClassSource,
                      "Unable to find requested parent class '" + requested +
                          "' as ancestor of current instance of '" + instanceClass + "'",
                      WexaTraceLog::WEXA_ERROR);
    return WXNSmrPtr<IWexaClass>();
}

// The requested class and its ancestors define what is written; the
// properties a subclass adds are left out, and the PropertyList (stored
// lower-cased) still filters.
WXNSmrPtr<WXNValSlist<WXNString> > EnumerateInstancesOperation::buildDeepInheritancePropertyList(
    const WXNSmrPtr<IWexaObject>& instance, const WXNSmrPtr<IWexaClass>& originClass)
{
    const NameList stored = getPropertyList();
    if (originClass.IsNull() || instance.IsNull())
        return stored;
    if (!stored.IsNull() && stored->entries() == 0)
        return stored;
    NameList result(new WXNValSlist<WXNString>());
    for (WXNSmrPtr<IWexaClass> c = originClass; !c.IsNull(); c = c->getBaseClass()) {
        qumo::StringIteratorRef names = c->getPropertyDefNames(false);
        while (names.get() != nullptr && names->hasNext()) {
            const WXNString name = names->next();
            if (result->contains(name))
                continue;
            if (instance->getPropertyByName(name).IsNull())
                continue;
            if (!stored.IsNull() && !stored->contains(WXNString::toLowerCase(name)))
                continue;
            result->append(name);
        }
    }
    return result;
}

}  // namespace cimxmlpa
