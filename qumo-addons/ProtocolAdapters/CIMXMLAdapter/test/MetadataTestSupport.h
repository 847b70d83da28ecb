// Class metadata for the writer tests: classes with a base class,
// qualifiers, property, method and parameter definitions, each knowing the
// class that declares it. A class owns its definitions; definitions point at
// their declaring class, which the test keeps alive.
#ifndef CXA_METADATA_TEST_SUPPORT_H
#define CXA_METADATA_TEST_SUPPORT_H

#include <memory>
#include <vector>

#include "CWexaType.h"
#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IQualifierDef.h"
#include "IWexaClass.h"
#include "WexaBaseException.h"

namespace cxameta {

template <class T>
class RefIterator : public qumo::Iterator<const T&> {
public:
    explicit RefIterator(std::vector<const T*> items) : _items(items), _next(0) {}
    bool hasNext() const override { return _next < _items.size(); }
    const T& next() override
    {
        if (_next >= _items.size())
            throw WexaBaseException("", "RefIterator", "", "exhausted", 1);
        return *_items[_next++];
    }

private:
    std::vector<const T*> _items;
    size_t _next;
};

class NameIterator : public qumo::Iterator<WXNString> {
public:
    explicit NameIterator(std::vector<WXNString> names) : _names(names), _next(0) {}
    bool hasNext() const override { return _next < _names.size(); }
    WXNString next() override { return _names.at(_next++); }

private:
    std::vector<WXNString> _names;
    size_t _next;
};

inline WXNSmrPtr<IWexaType> type(const char* name, bool reference = false, bool array = false,
                                 bool object = false)
{
    return WXNSmrPtr<IWexaType>(
        new CWexaType(name, !reference && !object, reference, array, false, object));
}

class QualifierDef : public qumo::IQualifierDef {
public:
    QualifierDef(const char* name, WXNSmrPtr<IWexaType> type, uint32_t scope, uint32_t flavor,
                 WXNSmrPtr<IWexaValue> defaultValue = WXNSmrPtr<IWexaValue>())
        : _name(name), _type(type), _scope(scope), _flavor(flavor), _default(defaultValue)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *_type; }
    uint32_t getScope() const override { return _scope; }
    uint32_t getFlavor() const override { return _flavor; }
    const IWexaValue* getDefaultValue() const override { return _default.Get(); }
    bool isInheritable() const override { return true; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaType> _type;
    uint32_t _scope, _flavor;
    WXNSmrPtr<IWexaValue> _default;
};

class Qualifier : public qumo::IQualifier {
public:
    Qualifier(const QualifierDef& definition, const IWexaClass& origin, WXNSmrPtr<IWexaValue> value)
        : _definition(definition), _origin(origin), _value(value)
    {
    }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    const qumo::IQualifierDef& getDefinition() const override { return _definition; }
    bool hasValue() const override { return !_value.IsNull(); }
    const IWexaValue& getValue() const override { return *_value; }

private:
    const QualifierDef& _definition;
    const IWexaClass& _origin;
    WXNSmrPtr<IWexaValue> _value;
};

// Qualifiers of one element; the flag asked last is kept.
class Qualifiers {
public:
    void add(const QualifierDef& definition, const IWexaClass& origin, WXNSmrPtr<IWexaValue> value)
    {
        _items.emplace_back(new Qualifier(definition, origin, value));
    }
    IQualifierIteratorRef iterator(bool inherited) const
    {
        lastInherited = inherited;
        std::vector<const qumo::IQualifier*> items;
        for (const auto& q : _items)
            items.push_back(q.get());
        return IQualifierIteratorRef(new RefIterator<qumo::IQualifier>(items));
    }
    const qumo::IQualifier* find(const WXNString& name) const
    {
        for (const auto& q : _items) {
            if (q->getDefinition().getName().equalsIgnoreCase(name))
                return q.get();
        }
        return NULL;
    }
    mutable bool lastInherited = false;

private:
    std::vector<std::unique_ptr<Qualifier> > _items;
};

template <class Base>
class Definition : public Base {
public:
    Definition(const char* name, WXNSmrPtr<IWexaType> type, const IWexaClass& origin)
        : _name(name), _type(type), _origin(origin)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *_type; }
    const IWexaClass& getClassOrigin() const override { return _origin; }
    qumo::StringIteratorRef getQualifierNames(bool) const override
    {
        return qumo::StringIteratorRef();
    }
    IQualifierIteratorRef getQualifiers(bool inherited) const override
    {
        return qualifiers.iterator(inherited);
    }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return qualifiers.find(name);
    }
    Qualifiers qualifiers;

private:
    WXNString _name;
    WXNSmrPtr<IWexaType> _type;
    const IWexaClass& _origin;
};

typedef Definition<qumo::IPropertyDef> PropertyDef;
typedef Definition<qumo::IParameterDef> ParameterDef;

class MethodDef : public Definition<qumo::IMethodDef> {
public:
    using Definition<qumo::IMethodDef>::Definition;
    qumo::StringIteratorRef getParameterDefNames() const override
    {
        return qumo::StringIteratorRef();
    }
    IParameterDefIteratorRef getParameterDefs() const override
    {
        std::vector<const qumo::IParameterDef*> items;
        for (const auto& p : parameters)
            items.push_back(p.get());
        return IParameterDefIteratorRef(new RefIterator<qumo::IParameterDef>(items));
    }
    const qumo::IParameterDef* findParameterDef(const WXNString&) const override { return NULL; }
    ParameterDef& add(const char* name, WXNSmrPtr<IWexaType> type)
    {
        parameters.emplace_back(new ParameterDef(name, type, getClassOrigin()));
        return *parameters.back();
    }
    std::vector<std::unique_ptr<ParameterDef> > parameters;
};

// A class whose inherited lists are its base's followed by its own.
class Class : public IWexaClass {
public:
    Class(const char* name, WXNSmrPtr<IWexaClass> base = WXNSmrPtr<IWexaClass>())
        : _name(name), _base(base)
    {
    }
    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return "root/cimv2"; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    StringIteratorRef getPropertyDefNames(bool inherited) const override
    {
        std::vector<WXNString> names;
        for (const qumo::IPropertyDef* p : propertyList(inherited))
            names.push_back(p->getName());
        return StringIteratorRef(new NameIterator(names));
    }
    IPropertyDefIteratorRef getPropertyDefs(bool inherited) const override
    {
        lastInherited = inherited;
        return IPropertyDefIteratorRef(new RefIterator<qumo::IPropertyDef>(propertyList(inherited)));
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool inherited) const override
    {
        for (const qumo::IPropertyDef* p : propertyList(inherited)) {
            if (p->getName().equalsIgnoreCase(name))
                return p;
        }
        return NULL;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool inherited) const override
    {
        std::vector<const qumo::IMethodDef*> items;
        if (inherited && base() != NULL) {
            for (const auto& m : base()->methods)
                items.push_back(m.get());
        }
        for (const auto& m : methods)
            items.push_back(m.get());
        return IMethodDefIteratorRef(new RefIterator<qumo::IMethodDef>(items));
    }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return NULL; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool inherited) const override
    {
        return qualifiers.iterator(inherited);
    }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return qualifiers.find(name);
    }

    PropertyDef& property(const char* name, WXNSmrPtr<IWexaType> type)
    {
        properties.emplace_back(new PropertyDef(name, type, *this));
        return *properties.back();
    }
    MethodDef& method(const char* name, WXNSmrPtr<IWexaType> type)
    {
        methods.emplace_back(new MethodDef(name, type, *this));
        return *methods.back();
    }

    Qualifiers qualifiers;
    std::vector<std::unique_ptr<PropertyDef> > properties;
    std::vector<std::unique_ptr<MethodDef> > methods;
    mutable bool lastInherited = false;

private:
    const Class* base() const { return dynamic_cast<const Class*>(_base.Get()); }
    std::vector<const qumo::IPropertyDef*> propertyList(bool inherited) const
    {
        std::vector<const qumo::IPropertyDef*> items;
        if (inherited && base() != NULL)
            items = base()->propertyList(true);
        for (const auto& p : properties)
            items.push_back(p.get());
        return items;
    }

    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
};

}  // namespace cxameta

#endif
