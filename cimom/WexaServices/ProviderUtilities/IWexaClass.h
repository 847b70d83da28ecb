// IWexaClass: a CIM class definition as the object model sees it. Its name
// is the type name and the text form of a value that holds the class.
// Held through WXNSmrPtr<IWexaClass>.
#ifndef IWEXA_CLASS_H
#define IWEXA_CLASS_H

#include "WXNString.h"

class IWexaClass {
public:
    virtual ~IWexaClass() {}
    virtual WXNString getName() const { return WXNString(); }

protected:
    IWexaClass() {}
};

#endif
