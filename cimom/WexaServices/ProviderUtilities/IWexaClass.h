// IWexaClass: a CIM class definition as providers and the CIM-XML layer see
// it: its name and namespace, its place in the hierarchy, and the
// definitions of its properties and methods with their qualifiers. Held
// through WXNSmrPtr<IWexaClass>. The class repository implements it
// (CWexaClass); the bodies here are the defaults a derived class may call.
//
// A class definition is built once and then only read, by any thread.
#ifndef IWEXA_CLASS_H
#define IWEXA_CLASS_H

#include "IQualified.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaClass : public qumo::IQualified {
public:
    typedef qumo::StringIteratorRef StringIteratorRef;

    virtual ~IWexaClass() = 0;

    // Default: the empty text.
    virtual WXNString getName() const;
    virtual WXNString getNamespace() const = 0;
    // Null for a root class (and by default).
    virtual WXNSmrPtr<IWexaClass> getBaseClass() const;
    // Default: null.
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getClassHierarchy();
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getChildClasses();
    virtual StringIteratorRef getPropertyDefNames(bool inherited) const = 0;
    virtual IPropertyDefIteratorRef getPropertyDefs(bool inherited) const = 0;
    // Null when the class has no such property; the caller does not own it.
    virtual const qumo::IPropertyDef* findPropertyDef(const WXNString& name,
                                                      bool inherited) const = 0;
    virtual StringIteratorRef getMethodDefNames(bool inherited) const = 0;
    virtual IMethodDefIteratorRef getMethodDefs(bool inherited) const = 0;
    virtual const qumo::IMethodDef* findMethodDef(const WXNString& name,
                                                  bool inherited) const = 0;
    // This class is testBaseClass or derives from it.
    virtual bool isA(const IWexaClass& testBaseClass) const = 0;
    // False for a definition that carries only the name and hierarchy.
    virtual bool hasFullMetadata() const = 0;

protected:
    IWexaClass() {}
};

#endif
