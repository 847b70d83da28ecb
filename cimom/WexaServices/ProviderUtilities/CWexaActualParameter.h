// CWexaActualParameter: a parameter name and a value shared with whoever
// passed it in. Not changed after construction.
#ifndef CWEXA_ACTUAL_PARAMETER_H
#define CWEXA_ACTUAL_PARAMETER_H

#include "IWexaActualParameter.h"

class CWexaActualParameter : public IWexaActualParameter {
public:
    CWexaActualParameter();
    CWexaActualParameter(const WXNString& name, const WXNSmrPtr<IWexaValue>& value);
    // With cmodeFlag false the name is trimmed of blanks, tabs and newlines
    // and then of colons at both ends; with it true it stays as passed.
    CWexaActualParameter(const WXNString& name, const WXNSmrPtr<IWexaValue>& value,
                         const bool& cmodeFlag);
    ~CWexaActualParameter() override;

    const WXNString& getName() const override;
    WXNSmrPtr<IWexaValue> getValue() const override;
    // The value's type; a null value raises WXNSmrPtr's null-pointer exception.
    const WXNSmrPtr<IWexaType> getType() const override;

private:
    CWexaActualParameter(const CWexaActualParameter&);
    CWexaActualParameter& operator=(const CWexaActualParameter&);

    WXNString _name;
    WXNSmrPtr<IWexaValue> _value;
};

#endif
