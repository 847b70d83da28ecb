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
    // Keys sorted by name without regard to case (equal names keep their
    // order): name="value",... with reference texts escaped. With two or
    // more keys a null key raises WXNSmrPtr's null-pointer exception.
    virtual WXNString toKeyString() const;
    // "//" host "/" namespace ":" toString; a null path raises WXNSmrPtr's
    // null-pointer exception.
    virtual WXNString toFullPathString() const;
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > getKeyProperties() const;
    // No key properties: the name designates a class.
    virtual bool isClass() const;
    virtual void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath) = 0;

    // Same non-zero number of keys; for each key of this name, rhs has a
    // key of that name (without regard to case) and every such rhs key has a
    // value text equal without regard to case. Class names and paths are
    // not compared, and a name without keys equals nothing, itself included.
    bool operator==(const IWexaInstanceName& rhs) const;

protected:
    IWexaInstanceName() {}
};

typedef WXNSmrPtr<IWexaInstanceName> WXNInstanceName;

// The texts of the reference escaping: a double quotation mark, a backslash
// and a quotation mark, two backslashes and a quotation mark.
extern const WXNString QUOTE_STR;
extern const WXNString SLASH_QUOTE_STR;
extern const WXNString SLASH_SLASH_QUOTE_STR;

// Rewrites s in place so that it can stand between quotation marks: a
// backslash already before a quotation mark is doubled, then every
// quotation mark gains a backslash. Other backslashes stay as they are.
void buildEscapeSequence(WXNString& s);

#endif
