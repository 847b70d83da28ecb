#include "CH.h"

#include "CIMOMException.h"
#include "CWexaActualParameter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMStatus.h"
#include "WXNCriticalSectionGuard.h"

CH* CH::_ch = nullptr;
WXNCriticalSection CH::_criticalSection;

namespace {

// A null pointer for an empty text, which the client reads as "its own".
const char* text(const WXNString& s)
{
    return s.isNull() ? nullptr : s.data();
}

WXNParameter makeParameter(const WXNString& name, IWexaValue* value)
{
    return WXNParameter(new CWexaActualParameter(name, WXNValue(value)));
}

}  // namespace

CH::CH(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest)
    : _cimapi(ipAddress, portNumber, digest, true, WXNString()),
      _ipAddress(ipAddress),
      _portNumber(portNumber),
      _digest(digest),
      _timeout(CIMApi::DefaultTimeout)
{
}

CH::~CH() {}

void CH::initialize(const WXNString& ipAddress, const WXNString& portNumber,
                    const WXNString& digest)
{
    WXNCriticalSectionGuard guard(_criticalSection);
    if (__atomic_load_n(&_ch, __ATOMIC_ACQUIRE) != nullptr) {
        return;
    }
    CH* made = new CH(ipAddress, portNumber, digest);
    __atomic_store_n(&_ch, made, __ATOMIC_RELEASE);
}

CH& CH::getInstance()
{
    CH* ch = __atomic_load_n(&_ch, __ATOMIC_ACQUIRE);
    if (ch == nullptr) {
        throw CIMOMException("CH::getInstance", "The CIM client singleton is not initialized.",
                             CIM_ERR_FAILED);
    }
    return *ch;
}

const WXNString& CH::orAddress(const WXNString& ipAddress) const
{
    return ipAddress.isNull() ? _ipAddress : ipAddress;
}

const WXNString& CH::orPort(const WXNString& portNumber) const
{
    return portNumber.isNull() ? _portNumber : portNumber;
}

const WXNString& CH::orDigest(const WXNString& digest) const
{
    return digest.isNull() ? _digest : digest;
}

// ---- operations ---------------------------------------------------------

WXNObject CH::getInstance(const WXNString& nameSpace, WXNInstanceName insName,
                          StringList propertyFilter, const WXNString& ipAddress,
                          const WXNString& portNumber, const WXNString& digest)
{
    return _cimapi.getInstance(nameSpace, insName, propertyFilter, _timeout,
                               text(orAddress(ipAddress)), text(orPort(portNumber)),
                               text(orDigest(digest)));
}

WXNObject CH::getInstance(WXNInstanceName insName, StringList propertyFilter,
                          const WXNString& ipAddress, const WXNString& portNumber,
                          const WXNString& digest)
{
    return getInstance(CIMApi::TargetNameSpace, insName, propertyFilter, ipAddress, portNumber,
                       digest);
}

WXNObjectList CH::enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                     StringList propertyFilter, const WXNString& ipAddress,
                                     const WXNString& portNumber, const WXNString& digest)
{
    return _cimapi.enumerateInstances(nameSpace, className, propertyFilter, _timeout,
                                      text(orAddress(ipAddress)), text(orPort(portNumber)),
                                      text(orDigest(digest)), WXNSmrPtr<WexaTransactionInfo>());
}

WXNObjectList CH::enumerateInstances(const WXNString& className, StringList propertyFilter,
                                     const WXNString& ipAddress, const WXNString& portNumber,
                                     const WXNString& digest)
{
    return enumerateInstances(CIMApi::TargetNameSpace, className, propertyFilter, ipAddress,
                              portNumber, digest);
}

WXNObjectList CH::enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                     const WXNString& ipAddress, const WXNString& portNumber,
                                     const WXNString& digest, StringList pPropertyFilterList)
{
    return enumerateInstances(nameSpace, className, pPropertyFilterList, ipAddress, portNumber,
                              digest);
}

WXNObjectList CH::associators(const WXNString& nameSpace, WXNObject object,
                              const WXNString& associationClassName, StringList propertyFilter,
                              const WXNString& ipAddress, const WXNString& portNumber,
                              const WXNString& digest)
{
    return _cimapi.associators(nameSpace, object->getInstanceName(), associationClassName,
                               WXNString(), propertyFilter, _timeout, orAddress(ipAddress),
                               orPort(portNumber), orDigest(digest));
}

WXNObjectList CH::associators(WXNObject object, const WXNString& associationClassName,
                              StringList propertyFilter, const WXNString& ipAddress,
                              const WXNString& portNumber, const WXNString& digest)
{
    return associators(CIMApi::TargetNameSpace, object, associationClassName, propertyFilter,
                       ipAddress, portNumber, digest);
}

WXNObjectList CH::associators(const WXNString& nameSpace, WXNObject object,
                              const WXNString& associationClassName, const WXNString& ipAddress,
                              const WXNString& portNumber, const WXNString& digest)
{
    return associators(nameSpace, object, associationClassName, StringList(), ipAddress,
                       portNumber, digest);
}

WXNObject CH::embedded(const WXNString& nameSpace, WXNObject object,
                       const WXNString& associationClassName, const WXNString& ipAddress,
                       const WXNString& portNumber, const WXNString& digest)
{
    WXNObjectList list =
        associators(nameSpace, object, associationClassName, ipAddress, portNumber, digest);
    if (list->entries() == 0) {
        return WXNObject();
    }
    return list->at(0);
}

WXNValue CH::executeMethod(const WXNString& nameSpace, WXNObject object,
                           const WXNString& methodName, WXNParameterList inParameters,
                           WXNParameterList& outParameters, WXNTransaction wexaTransaction,
                           const WXNString& ipAddress, const WXNString& portNumber)
{
    return _cimapi.executeMethod(nameSpace, object->getInstanceName(), methodName, inParameters,
                                 outParameters, wexaTransaction, _timeout, orAddress(ipAddress),
                                 orPort(portNumber), true, false, false, true);
}

WXNValue CH::executeMethod(WXNObject object, const WXNString& methodName,
                           WXNParameterList inParameters, WXNParameterList& outParameters,
                           WXNTransaction wexaTransaction, const WXNString& ipAddress,
                           const WXNString& portNumber)
{
    return executeMethod(CIMApi::TargetNameSpace, object, methodName, inParameters, outParameters,
                         wexaTransaction, ipAddress, portNumber);
}

WXNValue CH::executeMethod(const WXNString& nameSpace, WXNObject object,
                           const WXNString& methodName, WXNParameterList inParameters,
                           WXNParameterList& outParameters, const WXNString& ipAddress,
                           const WXNString& portNumber, const WXNString& digest,
                           WXNTransaction wexaTransaction)
{
    WXNString useDigest = orDigest(digest);
    if (!wexaTransaction.IsNull()) {
        useDigest = wexaTransaction->getDigest();
    }
    return _cimapi.executeMethod(nameSpace, object->getInstanceName(), methodName, inParameters,
                                 outParameters, _timeout, text(orAddress(ipAddress)),
                                 text(orPort(portNumber)), text(useDigest), true,
                                 wexaTransaction, false, false, false, true);
}

WXNValue CH::executeMethod(WXNObject object, const WXNString& methodName,
                           WXNParameterList inParameters, WXNParameterList& outParameters,
                           const WXNString& ipAddress, const WXNString& portNumber,
                           const WXNString& digest, WXNTransaction wexaTransaction)
{
    return executeMethod(CIMApi::TargetNameSpace, object, methodName, inParameters, outParameters,
                         ipAddress, portNumber, digest, wexaTransaction);
}

WXNSmrPtr<CIMApi> CH::createNewCIMAPIRequest(const WXNString& ipAddress,
                                             const WXNString& portNumber,
                                             const WXNString& digest, bool useSSL)
{
    return WXNSmrPtr<CIMApi>(new CIMApi(ipAddress, portNumber, digest, useSSL, WXNString()));
}

// ---- builders and readers -----------------------------------------------

WXNParameterList CH::parameterList()
{
    return WXNParameterList(new WXNValSlist<WXNParameter>());
}

WXNParameter CH::parameter(const WXNString& name, const WXNString& value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::string));
}

WXNParameter CH::parameter(const WXNString& name, const char* value)
{
    return parameter(name, WXNString(value));
}

WXNParameter CH::parameter(const WXNString& name, WXNuint8 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::uint8));
}

WXNParameter CH::parameter(const WXNString& name, WXNuint16 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::uint16));
}

WXNParameter CH::parameter(const WXNString& name, WXNuint32 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::uint32));
}

WXNParameter CH::parameter(const WXNString& name, WXNsint32 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::sint32));
}

WXNParameter CH::parameter(const WXNString& name, WXNuint64 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::uint64));
}

WXNParameter CH::parameter(const WXNString& name, WXNboolean value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::boolean));
}

WXNParameter CH::parameter(const WXNString& name, WXNreal64 value)
{
    return makeParameter(name, new CWexaValue(value, CWexaType::real64));
}

WXNParameter CH::parameter(const WXNString& name, WXNInstanceName value)
{
    return makeParameter(name, new CWexaValue(value));
}

WXNParameter CH::parameter(const WXNString& name, WXNObject& value)
{
    return makeParameter(name, new CWexaValue(value));
}

WXNParameter CH::parameter(const WXNString& name, ValueList values, WXNSmrPtr<IWexaType> type)
{
    return makeParameter(name, new CWexaValue(values, type));
}

WXNParameter CH::parameter(const WXNString& name, WXNValue value)
{
    return WXNParameter(new CWexaActualParameter(name, value));
}

WXNValue CH::getByName(WXNParameterList& parameterList, const WXNString& name)
{
    WXNValSlistIterator<WXNParameter> next(*parameterList);
    while (next()) {
        if (next.key()->getName().equalsIgnoreCase(name)) {
            return next.key()->getValue();
        }
    }
    return WXNValue();
}

WXNString CH::toString(WXNProperty property)
{
    if (property.IsNull()) {
        return WXNString("");
    }
    WXNValue value = property->getValue();
    if (value.IsNull()) {
        return WXNString("");
    }
    return value->toString();
}

WXNString CH::getPaS(WXNObject object, const WXNString& propertyName)
{
    return toString(object->getPropertyByName(propertyName, true));
}
