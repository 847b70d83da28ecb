// CWexaProperty: the general-purpose property: a name fixed at
// construction, a shared value (may be null) and a key flag. Held through
// WXNProperty and shared between objects, lists and instance names.
// No locks: changing a shared property is not synchronised.
#ifndef CWEXA_PROPERTY_H
#define CWEXA_PROPERTY_H

#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CWexaProperty : public IWexaProperty {
public:
    // Shares the value object; null is accepted.
    CWexaProperty(const WXNString& name, WXNSmrPtr<IWexaValue> value, bool isKey);
    // An independent copy: the value is a new CWexaValue copied from the
    // source's.
    explicit CWexaProperty(const IWexaProperty& source);
    ~CWexaProperty() override;

    const WXNString& getName() const override;
    // The value's type; a property without a value raises WXNSmrPtr's
    // null-pointer exception.
    const WXNSmrPtr<IWexaType> getType() const override;
    // The stored value itself, not a copy.
    const WXNSmrPtr<IWexaValue> getValue() const override;
    // The stored handle itself, without a counted copy.
    const WXNSmrPtr<IWexaValue>& storedValue() const { return _value; }
    void setValue(const WXNSmrPtr<IWexaValue>& value) override;
    void setKey(bool isKey) override;
    bool isKey() const override;
    // An assigned atomic string whose text is an instance path.
    bool isReferenceString() const override;

private:
    CWexaProperty(const CWexaProperty&);
    CWexaProperty& operator=(const CWexaProperty&);

    WXNString _name;
    WXNSmrPtr<IWexaValue> _value;
    bool _isKey;
};

#endif
