// CWexaClass: a class definition kept in memory by the class repository:
// name, namespace, base class, qualifiers, property and method definitions.
// CWexaQualifier, CWexaPropertyDef and CWexaMethodDef are its parts.
//
// Built by one thread (the add operations), then only read by any number of
// threads. The elements that lookups hand out belong to the class and live
// as long as it does; with inherited lookups also to the base class, which
// the class keeps alive. A name defined here hides the base's of that name.
// Names are matched without regard to case.
#ifndef CWEXA_CLASS_H
#define CWEXA_CLASS_H

#include <memory>
#include <vector>

#include "IMethodDef.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaClass.h"

class CWexaQualifier : public qumo::IQualifier {
public:
    CWexaQualifier(const WXNString& name, const WXNSmrPtr<IWexaValue>& value);
    const WXNString& getName() const override;
    WXNSmrPtr<IWexaValue> getValue() const override;

private:
    WXNString _name;
    WXNSmrPtr<IWexaValue> _value;
};

// The qualifiers of one element, in the order they were added.
class CWexaQualifierSet {
public:
    void add(const WXNString& name, const WXNSmrPtr<IWexaValue>& value);
    const qumo::IQualifier* find(const WXNString& name) const;
    qumo::StringIteratorRef names() const;
    IQualifierIteratorRef qualifiers() const;

private:
    std::vector<std::unique_ptr<CWexaQualifier> > _qualifiers;
};

// What property and method definitions share; Derived is the one that
// addQualifier hands back for chaining.
template <class Interface, class Derived>
class CWexaElementDef : public Interface {
public:
    // Adding a qualifier of a name already present replaces nothing: the
    // first one is found.
    Derived& addQualifier(const WXNString& name,
                          const WXNSmrPtr<IWexaValue>& value = WXNSmrPtr<IWexaValue>())
    {
        _qualifiers.add(name, value);
        return static_cast<Derived&>(*this);
    }

    const WXNString& getName() const override { return _name; }
    const WXNString& getClassOrigin() const override { return _classOrigin; }
    // inherited makes no difference: a definition carries all it has.
    qumo::StringIteratorRef getQualifierNames(bool) const override { return _qualifiers.names(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return _qualifiers.qualifiers(); }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return _qualifiers.find(name);
    }

protected:
    CWexaElementDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                    const WXNString& classOrigin)
        : _type(type), _name(name), _classOrigin(classOrigin)
    {
    }

    WXNSmrPtr<IWexaType> _type;

private:
    WXNString _name;
    WXNString _classOrigin;
    CWexaQualifierSet _qualifiers;
};

class CWexaPropertyDef : public CWexaElementDef<qumo::IPropertyDef, CWexaPropertyDef> {
public:
    CWexaPropertyDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                     const WXNString& classOrigin);
    WXNSmrPtr<IWexaType> getType() const override;
};

class CWexaMethodDef : public CWexaElementDef<qumo::IMethodDef, CWexaMethodDef> {
public:
    CWexaMethodDef(const WXNString& name, const WXNSmrPtr<IWexaType>& returnType,
                   const WXNString& classOrigin);
    WXNSmrPtr<IWexaType> getReturnType() const override;
};

class CWexaClass : public IWexaClass {
public:
    CWexaClass(const WXNString& nameSpace, const WXNString& name,
               const WXNSmrPtr<IWexaClass>& baseClass = WXNSmrPtr<IWexaClass>());
    ~CWexaClass() override;

    CWexaClass& addQualifier(const WXNString& name,
                             const WXNSmrPtr<IWexaValue>& value = WXNSmrPtr<IWexaValue>());
    CWexaPropertyDef& addPropertyDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type);
    CWexaMethodDef& addMethodDef(const WXNString& name, const WXNSmrPtr<IWexaType>& returnType);

    WXNString getName() const override;
    WXNString getNamespace() const override;
    WXNSmrPtr<IWexaClass> getBaseClass() const override;
    qumo::StringIteratorRef getQualifierNames(bool inherited) const override;
    IQualifierIteratorRef getQualifiers(bool inherited) const override;
    const qumo::IQualifier* findQualifier(const WXNString& name, bool inherited) const override;
    StringIteratorRef getPropertyDefNames(bool inherited) const override;
    IPropertyDefIteratorRef getPropertyDefs(bool inherited) const override;
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name,
                                              bool inherited) const override;
    StringIteratorRef getMethodDefNames(bool inherited) const override;
    IMethodDefIteratorRef getMethodDefs(bool inherited) const override;
    const qumo::IMethodDef* findMethodDef(const WXNString& name, bool inherited) const override;
    // Compares class names without regard to case along the base chain.
    bool isA(const IWexaClass& testBaseClass) const override;
    bool hasFullMetadata() const override;

private:
    std::vector<const qumo::IQualifier*> _allQualifiers(bool inherited) const;
    std::vector<const qumo::IPropertyDef*> _allPropertyDefs(bool inherited) const;
    std::vector<const qumo::IMethodDef*> _allMethodDefs(bool inherited) const;

    WXNString _nameSpace;
    WXNString _name;
    WXNSmrPtr<IWexaClass> _baseClass;
    CWexaQualifierSet _qualifiers;
    std::vector<std::unique_ptr<CWexaPropertyDef> > _propertyDefs;
    std::vector<std::unique_ptr<CWexaMethodDef> > _methodDefs;
};

#endif
