// qumo::serial::PropertyData: one Property element of a stored instance
// document as read. One reader thread.
#ifndef QUMO_SERIAL_PROPERTY_DATA_H
#define QUMO_SERIAL_PROPERTY_DATA_H

#include "ValueData.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace serial {

class PropertyData {
public:
    PropertyData();
    ~PropertyData();

    void setName(const WXNString& name);
    const WXNString& getName() const;
    void setValueData(const WXNSmrPtr<ValueData>& value);
    // Null until a Value child has started.
    const WXNSmrPtr<ValueData>& getValueData() const;
    // "true" or "false" in any case; anything else fails a CI_ExFatal
    // assertion.
    void setIsKey(const WXNString& text);
    bool getIsKey() const;

private:
    PropertyData(const PropertyData&);
    PropertyData& operator=(const PropertyData&);

    WXNString nameString;
    bool isKey;
    WXNSmrPtr<ValueData> valueData;
};

}  // namespace serial
}  // namespace qumo

#endif
