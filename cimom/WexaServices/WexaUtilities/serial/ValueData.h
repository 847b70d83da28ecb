// qumo::serial::ValueData: one Value element of a stored instance document
// as read: its type text and either its text or its array elements, never
// both (CI_ExFatal assertions guard that). One reader thread.
#ifndef QUMO_SERIAL_VALUE_DATA_H
#define QUMO_SERIAL_VALUE_DATA_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace serial {

class ValueData {
public:
    typedef WXNValSlist<WXNSmrPtr<ValueData> > ValueList;

    ValueData();
    ~ValueData();

    // Once only.
    void setType(const WXNString& type);
    const WXNString& getType() const;
    void setArray();
    bool isArray() const;
    void appendValueString(const WXNString& text);
    void addValueArrayElement(const WXNSmrPtr<ValueData>& element);
    // The text as the parser delivered it; not for an array record.
    const WXNString& getValueString() const;
    // Not for a record that holds text.
    const ValueList& getValueArray() const;

private:
    ValueData(const ValueData&);
    ValueData& operator=(const ValueData&);

    WXNString typeString;
    WXNString valueString;
    bool isArrayType;
    ValueList arrayElements;
};

}  // namespace serial
}  // namespace qumo

#endif
