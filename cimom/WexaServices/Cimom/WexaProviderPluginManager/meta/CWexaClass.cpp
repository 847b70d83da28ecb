#include "CWexaClass.h"

#include "WexaBaseException.h"

namespace {

// Iterators that own a snapshot of what they hand out, so they stay valid
// whatever the caller does with the element lists meanwhile.
void exhausted()
{
    throw WexaBaseException(WXNString(), "qumo::Iterator::next()", WXNString(),
                            "No elements remaining to be retrieved.", -1);
}

class NameIterator : public qumo::Iterator<WXNString> {
public:
    explicit NameIterator(std::vector<WXNString>&& names) : _names(names), _next(0) {}
    bool hasNext() const override { return _next < _names.size(); }
    WXNString next() override
    {
        if (!hasNext())
            exhausted();
        return _names[_next++];
    }

private:
    std::vector<WXNString> _names;
    size_t _next;
};

template <class E>
class ElementIterator : public qumo::Iterator<const E&> {
public:
    explicit ElementIterator(std::vector<const E*>&& elements) : _elements(elements), _next(0) {}
    bool hasNext() const override { return _next < _elements.size(); }
    const E& next() override
    {
        if (!hasNext())
            exhausted();
        return *_elements[_next++];
    }

private:
    std::vector<const E*> _elements;
    size_t _next;
};

template <class E>
std::vector<WXNString> namesOf(const std::vector<const E*>& elements)
{
    std::vector<WXNString> names;
    for (const E* element : elements)
        names.push_back(element->getName());
    return names;
}

template <class E>
bool hasName(const std::vector<const E*>& elements, const WXNString& name)
{
    for (const E* element : elements)
        if (element->getName().equalsIgnoreCase(name))
            return true;
    return false;
}

// Own elements first, then the base's that no own element hides.
template <class E>
void addInherited(std::vector<const E*>& elements, qumo::Iterator<const E&>* base)
{
    size_t own = elements.size();
    while (base != nullptr && base->hasNext()) {
        const E& element = base->next();
        std::vector<const E*> mine(elements.begin(), elements.begin() + own);
        if (!hasName(mine, element.getName()))
            elements.push_back(&element);
    }
}

typedef WXNSmrPtr<IWexaClass> NoBase;

// Own definitions first, then those of base (null: none) they do not hide.
template <class E, class D, class BaseList>
std::vector<const E*> allDefs(const std::vector<std::unique_ptr<D> >& defs,
                              const WXNSmrPtr<IWexaClass>& base, BaseList baseList)
{
    std::vector<const E*> elements;
    for (const std::unique_ptr<D>& def : defs)
        elements.push_back(def.get());
    if (!base.IsNull()) {
        auto inherited = (base.operator->()->*baseList)(true);
        addInherited(elements, inherited.get());
    }
    return elements;
}

// An own definition of that name, else the one base (null: none) finds.
template <class E, class D, class BaseFind>
const E* findDef(const std::vector<std::unique_ptr<D> >& defs, const WXNString& name,
                 const WXNSmrPtr<IWexaClass>& base, BaseFind baseFind)
{
    for (const std::unique_ptr<D>& def : defs)
        if (def->getName().equalsIgnoreCase(name))
            return def.get();
    if (!base.IsNull())
        return (base.operator->()->*baseFind)(name, true);
    return nullptr;
}

}  // namespace

CWexaQualifier::CWexaQualifier(const WXNString& name, const WXNSmrPtr<IWexaValue>& value)
    : _name(name), _value(value)
{
}

const WXNString& CWexaQualifier::getName() const
{
    return _name;
}

WXNSmrPtr<IWexaValue> CWexaQualifier::getValue() const
{
    return _value;
}

void CWexaQualifierSet::add(const WXNString& name, const WXNSmrPtr<IWexaValue>& value)
{
    _qualifiers.emplace_back(new CWexaQualifier(name, value));
}

const qumo::IQualifier* CWexaQualifierSet::find(const WXNString& name) const
{
    for (const std::unique_ptr<CWexaQualifier>& qualifier : _qualifiers)
        if (qualifier->getName().equalsIgnoreCase(name))
            return qualifier.get();
    return nullptr;
}

qumo::StringIteratorRef CWexaQualifierSet::names() const
{
    std::vector<WXNString> names;
    for (const std::unique_ptr<CWexaQualifier>& qualifier : _qualifiers)
        names.push_back(qualifier->getName());
    return qumo::StringIteratorRef(new NameIterator(std::move(names)));
}

IQualifierIteratorRef CWexaQualifierSet::qualifiers() const
{
    std::vector<const qumo::IQualifier*> elements;
    for (const std::unique_ptr<CWexaQualifier>& qualifier : _qualifiers)
        elements.push_back(qualifier.get());
    return IQualifierIteratorRef(new ElementIterator<qumo::IQualifier>(std::move(elements)));
}

CWexaPropertyDef::CWexaPropertyDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                                   const WXNString& classOrigin)
    : CWexaElementDef(name, type, classOrigin)
{
}

WXNSmrPtr<IWexaType> CWexaPropertyDef::getType() const
{
    return _type;
}

CWexaMethodDef::CWexaMethodDef(const WXNString& name, const WXNSmrPtr<IWexaType>& returnType,
                               const WXNString& classOrigin)
    : CWexaElementDef(name, returnType, classOrigin)
{
}

WXNSmrPtr<IWexaType> CWexaMethodDef::getReturnType() const
{
    return _type;
}

CWexaClass::CWexaClass(const WXNString& nameSpace, const WXNString& name,
                       const WXNSmrPtr<IWexaClass>& baseClass)
    : _nameSpace(nameSpace), _name(name), _baseClass(baseClass)
{
}

CWexaClass::~CWexaClass() {}

CWexaClass& CWexaClass::addQualifier(const WXNString& name, const WXNSmrPtr<IWexaValue>& value)
{
    _qualifiers.add(name, value);
    return *this;
}

CWexaPropertyDef& CWexaClass::addPropertyDef(const WXNString& name,
                                             const WXNSmrPtr<IWexaType>& type)
{
    _propertyDefs.emplace_back(new CWexaPropertyDef(name, type, _name));
    return *_propertyDefs.back();
}

CWexaMethodDef& CWexaClass::addMethodDef(const WXNString& name,
                                         const WXNSmrPtr<IWexaType>& returnType)
{
    _methodDefs.emplace_back(new CWexaMethodDef(name, returnType, _name));
    return *_methodDefs.back();
}

WXNString CWexaClass::getName() const
{
    return _name;
}

WXNString CWexaClass::getNamespace() const
{
    return _nameSpace;
}

WXNSmrPtr<IWexaClass> CWexaClass::getBaseClass() const
{
    return _baseClass;
}

std::vector<const qumo::IQualifier*> CWexaClass::_allQualifiers(bool inherited) const
{
    std::vector<const qumo::IQualifier*> elements;
    IQualifierIteratorRef own = _qualifiers.qualifiers();
    while (own->hasNext())
        elements.push_back(&own->next());
    if (inherited && !_baseClass.IsNull()) {
        IQualifierIteratorRef base = _baseClass->getQualifiers(true);
        addInherited(elements, base.get());
    }
    return elements;
}

std::vector<const qumo::IPropertyDef*> CWexaClass::_allPropertyDefs(bool inherited) const
{
    return allDefs<qumo::IPropertyDef>(_propertyDefs, inherited ? _baseClass : NoBase(),
                                       &IWexaClass::getPropertyDefs);
}

std::vector<const qumo::IMethodDef*> CWexaClass::_allMethodDefs(bool inherited) const
{
    return allDefs<qumo::IMethodDef>(_methodDefs, inherited ? _baseClass : NoBase(),
                                     &IWexaClass::getMethodDefs);
}

qumo::StringIteratorRef CWexaClass::getQualifierNames(bool inherited) const
{
    return qumo::StringIteratorRef(new NameIterator(namesOf(_allQualifiers(inherited))));
}

IQualifierIteratorRef CWexaClass::getQualifiers(bool inherited) const
{
    return IQualifierIteratorRef(
        new ElementIterator<qumo::IQualifier>(_allQualifiers(inherited)));
}

const qumo::IQualifier* CWexaClass::findQualifier(const WXNString& name, bool inherited) const
{
    const qumo::IQualifier* found = _qualifiers.find(name);
    if (found == nullptr && inherited && !_baseClass.IsNull())
        found = _baseClass->findQualifier(name, true);
    return found;
}

IWexaClass::StringIteratorRef CWexaClass::getPropertyDefNames(bool inherited) const
{
    return StringIteratorRef(new NameIterator(namesOf(_allPropertyDefs(inherited))));
}

IPropertyDefIteratorRef CWexaClass::getPropertyDefs(bool inherited) const
{
    return IPropertyDefIteratorRef(
        new ElementIterator<qumo::IPropertyDef>(_allPropertyDefs(inherited)));
}

const qumo::IPropertyDef* CWexaClass::findPropertyDef(const WXNString& name,
                                                      bool inherited) const
{
    return findDef<qumo::IPropertyDef>(_propertyDefs, name,
                                       inherited ? _baseClass : NoBase(),
                                       &IWexaClass::findPropertyDef);
}

IWexaClass::StringIteratorRef CWexaClass::getMethodDefNames(bool inherited) const
{
    return StringIteratorRef(new NameIterator(namesOf(_allMethodDefs(inherited))));
}

IMethodDefIteratorRef CWexaClass::getMethodDefs(bool inherited) const
{
    return IMethodDefIteratorRef(
        new ElementIterator<qumo::IMethodDef>(_allMethodDefs(inherited)));
}

const qumo::IMethodDef* CWexaClass::findMethodDef(const WXNString& name, bool inherited) const
{
    return findDef<qumo::IMethodDef>(_methodDefs, name, inherited ? _baseClass : NoBase(),
                                     &IWexaClass::findMethodDef);
}

bool CWexaClass::isA(const IWexaClass& testBaseClass) const
{
    if (_name.equalsIgnoreCase(testBaseClass.getName()))
        return true;
    return !_baseClass.IsNull() && _baseClass->isA(testBaseClass);
}

bool CWexaClass::hasFullMetadata() const
{
    return true;
}
