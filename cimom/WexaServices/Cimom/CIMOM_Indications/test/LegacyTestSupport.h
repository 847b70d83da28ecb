// Builders for the legacy class tree, table and filter tests: instance
// paths with one key, objects and associations that name their paths, the
// process's class tree over a repository double, subscribers and what
// they have queued.
#ifndef LEGACY_TEST_SUPPORT_H
#define LEGACY_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CCIMOMClass.h"
#include "CCIMOMClassManager.h"
#include "CCIMOMSubscription.h"
#include "CSubscriber.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "IndicationsTestSupport.h"

namespace legacytest {

// className with the one key Name=name.
inline WXNSmrPtr<IWexaInstanceName> path(const char* className, const char* name)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Name", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(name))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

inline WXNSmrPtr<IWexaValue> ref(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(name));
}

inline WXNSmrPtr<IWexaValue> text(const char* value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value)));
}

// An object of a class with its own path and the given properties.
class Object : public IWexaObject {
public:
    Object(const char* className, WXNSmrPtr<IWexaInstanceName> name)
        : _className(className), _name(name)
    {}
    void add(const char* property, WXNSmrPtr<IWexaValue> value)
    {
        _properties.append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(property, value, false)));
    }
    const WXNString& getClassName() const override { return _className; }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _name; }
    size_t getNumberOfProperties(bool) const override { return _properties.entries(); }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool) override
    {
        return _properties.at(position);
    }

private:
    WXNString _className;
    WXNSmrPtr<IWexaInstanceName> _name;
    WXNValSlist<WXNSmrPtr<IWexaProperty> > _properties;
};

// An instance of className keyed Name=name, with one plain property.
inline WXNSmrPtr<IWexaObject> instance(const char* className, const char* name)
{
    Object* object = new Object(className, path(className, name));
    WXNSmrPtr<IWexaObject> held(object);
    object->add("Name", text(name));
    return held;
}

// An association of class assocClass between the two paths, in this order.
inline WXNSmrPtr<IWexaObject> association(const char* assocClass,
                                          const WXNSmrPtr<IWexaInstanceName>& first,
                                          const WXNSmrPtr<IWexaInstanceName>& second)
{
    Object* object = new Object(assocClass, path(assocClass, "link"));
    WXNSmrPtr<IWexaObject> held(object);
    object->add("Antecedent", ref(first));
    object->add("Dependent", ref(second));
    return held;
}

inline WXNSmrPtr<IWexaIndication> indication(IWexaIndication::IndicationType type,
                                             const WXNSmrPtr<IWexaObject>& object)
{
    return WXNSmrPtr<IWexaIndication>(new CWexaIndication(
        object, type, indtest::names({"Name"}), nullptr, IWexaIndication::IndicationBoth,
        WXNSmrPtr<WXNValSlist<WXNString> >(), true));
}

// A class of the legacy namespace as the repository serves it. The base
// is only told apart from none (a fresh stand-in each time), so that no
// class and its children hold each other.
class TreeClass : public IWexaClass {
public:
    TreeClass(const char* name, bool hasBase)
        : _name(name), _hasBase(hasBase), _children(new WXNValSlist<WXNSmrPtr<IWexaClass> >())
    {}
    WXNSmrPtr<IWexaClass> child(const char* name)
    {
        WXNSmrPtr<IWexaClass> made(new TreeClass(name, true));
        _children->append(made);
        return made;
    }
    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return "root/vantor/wexaline"; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override
    {
        return _hasBase ? WXNSmrPtr<IWexaClass>(new TreeClass("base", false))
                        : WXNSmrPtr<IWexaClass>();
    }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getChildClasses() override { return _children; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override
    {
        return IPropertyDefIteratorRef();
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString&, bool) const override
    {
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    bool _hasBase;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > _children;
};

// The classes of one namespace, every class listed (subclasses too), in
// the order given; other namespaces have none.
class TreeRepository : public IWexaRepository {
public:
    void add(const WXNSmrPtr<IWexaClass>& wexaClass) { _classes->append(wexaClass); }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > enumerateClasses(WXNString nameSpace) override
    {
        asked.push_back(nameSpace.data());
        if (nameSpace == "root/vantor/wexaline")
            return _classes;
        return WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > >();
    }
    std::vector<std::string> asked;

private:
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > _classes{
        new WXNValSlist<WXNSmrPtr<IWexaClass> >()};
};

// The process's class tree, built once from this hierarchy:
//   Vx_Element > Vx_Disk > Vx_SsdDisk, Vx_Element > Vx_Volume, Vx_Port,
//   Vx_Link (an association), each root under the catch-all class.
inline CCIMOMClassManager& tree()
{
    static CCIMOMClassManager* manager = [] {
        TreeRepository* repository = new TreeRepository();
        WXNSmrPtr<IWexaRepository> held(repository);
        WXNSmrPtr<IWexaClass> element(new TreeClass("Vx_Element", false));
        TreeClass& e = static_cast<TreeClass&>(*element);
        WXNSmrPtr<IWexaClass> disk = e.child("Vx_Disk");
        WXNSmrPtr<IWexaClass> ssd = static_cast<TreeClass&>(*disk).child("Vx_SsdDisk");
        WXNSmrPtr<IWexaClass> volume = e.child("Vx_Volume");
        repository->add(disk);
        repository->add(element);
        repository->add(ssd);
        repository->add(WXNSmrPtr<IWexaClass>(new TreeClass("Vx_Port", false)));
        repository->add(volume);
        repository->add(WXNSmrPtr<IWexaClass>(new TreeClass("Vx_Link", false)));
        CCIMOMClassManager::initialize(held);
        return CCIMOMClassManager::getInstance();
    }();
    return *manager;
}

inline WXNSmrPtr<CCIMOMClass> node(const char* name)
{
    return tree().lookup(WXNString(name));
}

inline WXNSmrPtr<CSubscriber> subscriber(const char* host, uint32_t session = 1)
{
    return indtest::subscriber(indtest::subscriberID(host, "5990", session));
}

// What the subscriber has queued, taken: "type:class" per indication.
inline std::vector<std::string> drained(WXNSmrPtr<CSubscriber>& s)
{
    std::vector<std::string> out;
    WXNSmrPtr<CSubscriber::IndicationList> list = s->getIndications();
    if (list.IsNull())
        return out;
    WXNValSlistIterator<WXNSmrPtr<IWexaIndication> > it(*list);
    while (it()) {
        WXNSmrPtr<IWexaObject> object = it.key()->getObject();
        out.push_back(
            std::to_string(it.key()->getIndicationType()) + ":" +
            (object.IsNull() ? std::string() : std::string(object->getClassName().data())));
    }
    return out;
}

}  // namespace legacytest

#endif
