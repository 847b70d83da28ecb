// IWexaInstanceName: a CIM instance path (class name, namespace path and key
// properties), held through WXNInstanceName and shared read-only between
// threads once built.
//
// The text forms and equality work on any implementation through the
// getters; an implementation overrides what it holds.
#ifndef IWEXA_INSTANCE_NAME_H
#define IWEXA_INSTANCE_NAME_H

#include <cstddef>

#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaInstanceName {
public:
    virtual ~IWexaInstanceName() = 0;
    virtual WXNString getClassname() const;
    virtual WXNSmrPtr<IWexaNameSpacePath> getNameSpacePath() const;
    virtual size_t getNumberOfKeyProperties() const;
    virtual WXNSmrPtr<IWexaProperty> getKeyPropertyAt(size_t index) const;
    // Lower-case class name, ".", then toKeyString.
    virtual WXNString toString() const;
    // Keys sorted by name without regard to case: name="value",...
    virtual WXNString toKeyString() const;
    // "//" host "/" namespace ":" toString; a null path raises WXNSmrPtr's
    // null-pointer exception.
    virtual WXNString toFullPathString() const;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > getKeyProperties() const;
    // No key properties: the name designates a class.
    virtual bool isClass() const;
    virtual void setNameSpacePath(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath) = 0;

    // Same non-zero number of keys, each key of this name found in rhs
    // (name without regard to case) with a value text equal without regard
    // to case. Class names and paths are not compared.
    bool operator==(const IWexaInstanceName& rhs) const;

protected:
    IWexaInstanceName() {}
};

typedef WXNSmrPtr<IWexaInstanceName> WXNInstanceName;

#endif
