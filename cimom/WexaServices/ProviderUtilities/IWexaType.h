// IWexaType: the type descriptor of a CIM value, property or parameter: a
// name plus the atomic, reference, array, class and object predicates.
//
// Descriptors are immutable and handled through WXNSmrPtr<IWexaType>; they
// may be shared and read by any number of threads. Interface objects are
// never copied.
#ifndef IWEXA_TYPE_H
#define IWEXA_TYPE_H

#include "WXNString.h"

class IWexaType {
public:
    virtual ~IWexaType();
    virtual WXNString getName() const;
    virtual bool isAtomic() const;
    virtual bool isReference() const;
    virtual bool isArray() const;
    virtual bool isImported() const;
    virtual bool isClass() const = 0;
    virtual bool isObject() const = 0;

    // Same name (case-sensitive) and the same atomic, reference and array
    // predicates; class, object and imported are not compared.
    bool operator==(const IWexaType& rhs) const;

protected:
    IWexaType() {}

private:
    IWexaType(const IWexaType&);
    IWexaType& operator=(const IWexaType&);
};

#endif
