// CH: the process-wide CIM client through which server-side code runs CIM
// operations (get, enumerate, associators, extrinsic methods) against this
// object manager or another CIM server without writing CIM-XML. Every call
// goes through one embedded CIMApi client; empty address, port or digest
// arguments stand for the ones given to initialize. The static builders
// wrap typed values as named method parameters.
//
// Ownership: the one instance is made by initialize and lives until the
// process exits; results are shared pointers the caller holds.
//
// Thread-safety: initialize serialises creation; after it the fields are
// only read, so any thread may call the operations at the same time.
// Nothing is caught: the client's exceptions reach the caller unchanged.
#ifndef CH_H
#define CH_H

#include "CIMApi.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaTransaction.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCriticalSection.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CH {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > StringList;
    typedef WXNSmrPtr<WXNValSlist<WXNValue> > ValueList;

    // Creates the instance on the first call; later calls change nothing.
    // An empty port means this machine's own CIM port without TLS; when
    // making the client fails, nothing is kept and a later call tries again.
    static void initialize(const WXNString& ipAddress, const WXNString& portNumber,
                           const WXNString& digest);
    // The instance; throws CIMOMException before initialize has succeeded.
    static CH& getInstance();

    WXNObject getInstance(const WXNString& nameSpace, WXNInstanceName insName,
                          StringList propertyFilter, const WXNString& ipAddress,
                          const WXNString& portNumber, const WXNString& digest);
    WXNObject getInstance(WXNInstanceName insName, StringList propertyFilter,
                          const WXNString& ipAddress, const WXNString& portNumber,
                          const WXNString& digest);

    WXNObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                     StringList propertyFilter, const WXNString& ipAddress,
                                     const WXNString& portNumber, const WXNString& digest);
    WXNObjectList enumerateInstances(const WXNString& className, StringList propertyFilter,
                                     const WXNString& ipAddress, const WXNString& portNumber,
                                     const WXNString& digest);
    WXNObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                     const WXNString& ipAddress, const WXNString& portNumber,
                                     const WXNString& digest, StringList pPropertyFilterList);

    // The instances associated with object through associationClassName.
    WXNObjectList associators(const WXNString& nameSpace, WXNObject object,
                              const WXNString& associationClassName, StringList propertyFilter,
                              const WXNString& ipAddress, const WXNString& portNumber,
                              const WXNString& digest);
    WXNObjectList associators(WXNObject object, const WXNString& associationClassName,
                              StringList propertyFilter, const WXNString& ipAddress,
                              const WXNString& portNumber, const WXNString& digest);
    WXNObjectList associators(const WXNString& nameSpace, WXNObject object,
                              const WXNString& associationClassName, const WXNString& ipAddress,
                              const WXNString& portNumber, const WXNString& digest);
    // The first associated instance, null when there is none.
    WXNObject embedded(const WXNString& nameSpace, WXNObject object,
                       const WXNString& associationClassName, const WXNString& ipAddress,
                       const WXNString& portNumber, const WXNString& digest);

    // The method on the object's instance name; the client takes the digest
    // from the transaction. Returns the return value and fills outParameters.
    WXNValue executeMethod(const WXNString& nameSpace, WXNObject object,
                           const WXNString& methodName, WXNParameterList inParameters,
                           WXNParameterList& outParameters, WXNTransaction wexaTransaction,
                           const WXNString& ipAddress, const WXNString& portNumber);
    WXNValue executeMethod(WXNObject object, const WXNString& methodName,
                           WXNParameterList inParameters, WXNParameterList& outParameters,
                           WXNTransaction wexaTransaction, const WXNString& ipAddress,
                           const WXNString& portNumber);
    // With a digest; a transaction, when given, supplies the digest instead.
    WXNValue executeMethod(const WXNString& nameSpace, WXNObject object,
                           const WXNString& methodName, WXNParameterList inParameters,
                           WXNParameterList& outParameters, const WXNString& ipAddress,
                           const WXNString& portNumber, const WXNString& digest,
                           WXNTransaction wexaTransaction);
    WXNValue executeMethod(WXNObject object, const WXNString& methodName,
                           WXNParameterList inParameters, WXNParameterList& outParameters,
                           const WXNString& ipAddress, const WXNString& portNumber,
                           const WXNString& digest, WXNTransaction wexaTransaction);

    // A new, separate client; the caller shares it.
    WXNSmrPtr<CIMApi> createNewCIMAPIRequest(const WXNString& ipAddress,
                                             const WXNString& portNumber,
                                             const WXNString& digest, bool useSSL);

    // ---- parameter builders and readers ---------------------------------
    static WXNParameterList parameterList();
    static WXNParameter parameter(const WXNString& name, const WXNString& value);
    // A literal is a string, not the boolean it would otherwise convert to.
    static WXNParameter parameter(const WXNString& name, const char* value);
    static WXNParameter parameter(const WXNString& name, WXNuint8 value);
    static WXNParameter parameter(const WXNString& name, WXNuint16 value);
    static WXNParameter parameter(const WXNString& name, WXNuint32 value);
    static WXNParameter parameter(const WXNString& name, WXNsint32 value);
    static WXNParameter parameter(const WXNString& name, WXNuint64 value);
    static WXNParameter parameter(const WXNString& name, WXNboolean value);
    static WXNParameter parameter(const WXNString& name, WXNreal64 value);
    static WXNParameter parameter(const WXNString& name, WXNInstanceName value);
    static WXNParameter parameter(const WXNString& name, WXNObject& value);
    static WXNParameter parameter(const WXNString& name, ValueList values,
                                  WXNSmrPtr<IWexaType> type);
    static WXNParameter parameter(const WXNString& name, WXNValue value);
    // The first parameter so named, without regard to case; null if none.
    static WXNValue getByName(WXNParameterList& parameterList, const WXNString& name);
    // The value's text; empty when the property or its value is null.
    static WXNString toString(WXNProperty property);
    static WXNString getPaS(WXNObject object, const WXNString& propertyName);

private:
    CH(const WXNString& ipAddress, const WXNString& portNumber, const WXNString& digest);
    ~CH();
    CH(const CH&) = delete;
    CH& operator=(const CH&) = delete;

    // The argument, or the stored default when it is empty.
    const WXNString& orAddress(const WXNString& ipAddress) const;
    const WXNString& orPort(const WXNString& portNumber) const;
    const WXNString& orDigest(const WXNString& digest) const;

    CIMApi _cimapi;
    WXNString _ipAddress;
    WXNString _portNumber;
    WXNString _digest;
    // The client's default: to the HTTP client 0 would be no time at all
    // for connecting, not "no time-out of its own".
    int32_t _timeout;

    static CH* _ch;
    static WXNCriticalSection _criticalSection;
};

#endif
