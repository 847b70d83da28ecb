// qumo::serial::Value: turns the value records of a stored instance document
// into object-model values, by the type text stored with each. Reference
// values are read from their one-line text form. Stateless.
#ifndef QUMO_SERIAL_VALUE_H
#define QUMO_SERIAL_VALUE_H

#include <string>

#include "IWexaType.h"
#include "IWexaValue.h"
#include "ValueData.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace serial {

class Value {
public:
    // A null record raises WXNSmrPtr's null-pointer exception; an unknown
    // type text or a malformed reference text raises WXNXMLError.
    static WXNSmrPtr<IWexaValue> convert(const WXNSmrPtr<ValueData>& record);
    // The shared scalar type of the name (compared with regard to case).
    static WXNSmrPtr<IWexaType> convertType(const WXNString& typeText);

    // A scalar value of the type text built from its text form.
    static WXNSmrPtr<IWexaValue> convertScalar(const WXNString& typeText, const WXNString& text);

    // The next "name=field:" of a reference text, unescaped; remainder
    // shrinks past it.
    static WXNString popNSElement(const char* elemName, std::string& remainder);
    // The next "type.name=value:" key of a reference text, unescaped.
    static void popTypedNSElement(std::string& remainder, WXNString& typeText, WXNString& keyName,
                                  WXNString& valueText);

private:
    Value();
    static WXNSmrPtr<IWexaValue> convertReference(const WXNString& text);
};

}  // namespace serial
}  // namespace qumo

#endif
