// CWexaHelper: small static helpers shared by providers, the provider
// manager and the legacy indication code: typed reading of a property or
// method parameter by name, comparison of dotted version strings,
// recognition of association instances, and descriptions of the caller of
// a transaction for audit and access texts.
//
// Never instantiated; keeps no state. Safe from any thread as far as the
// objects passed in are.
#ifndef CWEXA_HELPER_H
#define CWEXA_HELPER_H

#include "IWexaActualParameter.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaTransaction;

class CWexaHelper {
public:
    ~CWexaHelper() {}

    // Exactly two properties, both references. A null object raises
    // WXNSmrPtr's null-pointer exception.
    static WXNboolean isAssociation(WXNSmrPtr<IWexaObject> object);
    // The caller's user type and user name, without separator; empty
    // without a transaction or digest.
    static WXNString GetUserDescriptionFromTransaction(WXNSmrPtr<IWexaTransaction> wexaTran);
    // "by 'user' (address)", "by <unknown>" when the user is not known.
    static WXNString GetSubjectDescription(WXNSmrPtr<IWexaTransaction> transaction);

    // True when the property exists and holds a typed value. The scalar
    // forms leave value alone on failure; the typed ones also require the
    // property's CIM type (boolean, uint32, sint32). The list forms append
    // the array's elements after what value already holds and empty value
    // on failure.
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName,
                                             WXNSmrPtr<IWexaValue>& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName, WXNString& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName, WXNsint32& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName, WXNuint32& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName, WXNboolean& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName,
                                             WXNValSlist<unsigned int>& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName,
                                             WXNValSlist<int>& value);
    static WXNboolean GetPropertyValueByName(const WXNSmrPtr<IWexaObject>& object,
                                             const WXNString& propertyName,
                                             WXNValSlist<WXNString>& value);
    // The first parameter of that name (without regard to case) that has a
    // value.
    static WXNboolean GetParameterValueByName(const WXNParameterList& parameters,
                                              const WXNString& paramName,
                                              WXNSmrPtr<IWexaValue>& value);
    // 1 when version1 is the higher, -1 when version2 is, 0 when equal or
    // not comparable. Components compare as numbers; with equal shared
    // components the longer string is the higher.
    static WXNsint32 CompareVersionStrings(const WXNString& version1, const WXNString& version2);

private:
    CWexaHelper();
    CWexaHelper(const CWexaHelper&);
    CWexaHelper& operator=(const CWexaHelper&);
};

#endif
