// WXNConversions: builds CIM values from plain C values, strings, lists and
// object references, so that callers need not name the value class. Every
// operation returns a new value; nothing is shared but the instance name,
// object or list passed in.
#ifndef WXNCONVERSIONS_H
#define WXNCONVERSIONS_H

#include <cstdint>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNConversions {
public:
    static WXNSmrPtr<IWexaValue> convertToWexaValue(const WXNString& value);
    // Keeps C text from falling on the bool overload.
    static WXNSmrPtr<IWexaValue> convertToWexaValue(const char* value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(int value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(int64_t value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(uint64_t value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(uint32_t value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(int16_t value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(uint16_t value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(bool value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(float value);
    static WXNSmrPtr<IWexaValue> convertToWexaValue(double value);
    // A reference value sharing the instance name.
    static WXNSmrPtr<IWexaValue> convertToWexaValue(const WXNSmrPtr<IWexaInstanceName>& value);
    // An embedded-object value sharing the object.
    static WXNSmrPtr<IWexaValue> convertToWexaValue(const WXNSmrPtr<IWexaObject>& value);
    // An array value sharing the list; its element type is a new type named
    // typeName, atomic when isAtomicType.
    static WXNSmrPtr<IWexaValue> convertToWexaValue(
        const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >& list, const WXNString& typeName,
        bool isAtomicType);

private:
    WXNConversions() = delete;
};

#endif
