#include "IWexaType.h"

IWexaType::~IWexaType() {}

WXNString IWexaType::getName() const { return WXNString(); }

bool IWexaType::isAtomic() const { return true; }

bool IWexaType::isReference() const { return false; }

bool IWexaType::isArray() const { return false; }

bool IWexaType::isImported() const { return false; }

bool IWexaType::operator==(const IWexaType& rhs) const
{
    if (this == &rhs)
        return true;
    if (!(getName() == rhs.getName()))
        return false;
    if (isAtomic() != rhs.isAtomic())
        return false;
    if (isReference() != rhs.isReference())
        return false;
    return isArray() == rhs.isArray();
}
