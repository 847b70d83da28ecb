// Test doubles for the generated views: a concrete instance of any view
// that keeps its properties in a map, counts the writes that reach it and
// stores whatever it is handed (no key, Write, Required or type rule gets in
// the way, so a test sees exactly what a view hands over); an instance of no
// generated class; and a session that hands out a given list of instances,
// whatever class it is asked for, and remembers what it was asked.
#ifndef TIRSA_TEST_SUPPORT_MODELFAKES_H
#define TIRSA_TEST_SUPPORT_MODELFAKES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/CIM_ComputerSystem.h"
#include "com/vantor/pelk/tirsa/api/CIM_ConcreteJob.h"
#include "com/vantor/pelk/tirsa/api/CIM_EnabledLogicalElement.h"
#include "com/vantor/pelk/tirsa/api/CIM_Error.h"
#include "com/vantor/pelk/tirsa/api/CIM_Job.h"
#include "com/vantor/pelk/tirsa/api/CIM_System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/OptionalValue.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_ComputerSystem.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "support/FixtureSession.h"

namespace modeltest {

namespace api = com::vantor::pelk::tirsa::api;

// The storage of a fake: the property operations of Instance over a map.
class MapInstance : public virtual api::Instance {
public:
    std::string getNamespace() const override { return "root/test"; }
    api::SessionRef getSession() const override { return api::SessionRef(); }
    std::string instanceName() const override { return getClass().getName(); }
    api::FoundProperty findProperty(const std::string& name) const override
    {
        if (poisoned)
            fail();
        auto it = props.find(name);
        return it == props.end() ? nullptr : &it->second;
    }
    void setProperty(const std::string& name, const api::Value& value) override
    {
        if (poisoned)
            fail();
        ++sets;
        put(name, value);
    }
    void removeProperty(const std::string& name) override
    {
        if (props.count(name) == 0)
            Instance::removeProperty(name);  // the instance's not-found failure
        ++removes;
        props.erase(name);
    }

    // Stores a value as it stands, without counting a write; the property
    // keeps its definition where the class has one.
    void put(const std::string& name, const api::Value& value)
    {
        const api::PropertyDef* def = getClass().findProperty(name);
        api::Property p;
        if (def != nullptr)
            p = api::Property(*def, value);
        else
            p = value;
        props[name] = p;
    }
    // The stored value; the not-found failure when there is none.
    const api::Value& stored(const std::string& name) const
    {
        getProperty(name);
        return props.find(name)->second.getValue();
    }
    // The stored value, or null.
    const api::Value* find(const std::string& name) const
    {
        auto it = props.find(name);
        return it == props.end() ? nullptr : &it->second.getValue();
    }
    int writes() const { return sets + removes; }

    int sets = 0;
    int removes = 0;
    // Every lookup and write fails, from inside the operation that asked.
    bool poisoned = false;

protected:
    bool isSparse() const override { return false; }

private:
    [[noreturn]] static void fail()
    {
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "poisoned");
    }

    std::map<std::string, api::Property> props;
};

// The CIM methods of the views, each answering a number of its own, so a
// test sees which one ran.
template <class View>
class MethodStubs : public View {
};

template <class View>
class EnabledStubs : public View {
public:
    uint32_t RequestStateChange(const api::OptionalValue<uint16_t>&,
                                api::OptionalValue<com::vantor::pelk::bexl::mem::RcoRef<
                                    api::CIM_ConcreteJob>>&,
                                const api::OptionalValue<api::DateTime>&) override
    {
        return 1;
    }
};

template <class View>
class ComputerStubs : public EnabledStubs<View> {
public:
    uint32_t SetPowerState(const api::OptionalValue<uint32_t>&,
                           const api::OptionalValue<api::DateTime>&) override
    {
        return 2;
    }
};

template <class View>
class JobStubs : public View {
public:
    uint32_t KillJob(const api::OptionalValue<bool>&) override { return 3; }
};

template <>
class MethodStubs<api::CIM_EnabledLogicalElement>
    : public EnabledStubs<api::CIM_EnabledLogicalElement> {
};
template <>
class MethodStubs<api::CIM_System> : public EnabledStubs<api::CIM_System> {
};
template <>
class MethodStubs<api::CIM_ComputerSystem> : public ComputerStubs<api::CIM_ComputerSystem> {
};
template <>
class MethodStubs<api::VANTOR_ComputerSystem> : public ComputerStubs<api::VANTOR_ComputerSystem> {
};
template <>
class MethodStubs<api::CIM_Job> : public JobStubs<api::CIM_Job> {
};
template <>
class MethodStubs<api::CIM_ConcreteJob> : public JobStubs<api::CIM_ConcreteJob> {
public:
    typedef com::vantor::pelk::bexl::mem::RcoRef<api::CIM_Error> ErrorRef;
    uint32_t GetError(api::OptionalValue<ErrorRef>&) override { return 4; }
    uint32_t GetErrors(api::OptionalValue<std::vector<ErrorRef>>&) override { return 5; }
    uint32_t RequestStateChange(const api::OptionalValue<uint16_t>&,
                                const api::OptionalValue<api::DateTime>&) override
    {
        return 6;
    }
    uint32_t ResumeWithAction() override { return 7; }
    uint32_t ResumeWithInput(const api::OptionalValue<std::vector<std::string>>&) override
    {
        return 8;
    }
};

// A concrete instance of View.
template <class View>
class FakeInstance : public MapInstance, public MethodStubs<View> {
protected:
    ~FakeInstance() override = default;
};

// A new fake, seen through its view.
template <class View>
com::vantor::pelk::bexl::mem::RcoRef<View> make()
{
    return com::vantor::pelk::bexl::mem::RcoRef<View>(new FakeInstance<View>);
}

// The storage behind a fake seen through any view.
template <class View>
MapInstance& storeOf(const com::vantor::pelk::bexl::mem::RcoRef<View>& view)
{
    return dynamic_cast<MapInstance&>(const_cast<View&>(*view.get()));
}

// A fake of View that belongs to a session.
template <class View>
class SessionFake : public FakeInstance<View> {
public:
    explicit SessionFake(api::SessionRef s) : session(std::move(s)) {}
    api::SessionRef getSession() const override { return session; }

private:
    api::SessionRef session;
};

// An instance of no generated class.
class Foreign : public MapInstance {
public:
    const api::ClassDef& getClass() const override { return api::Instance::classDef(); }

protected:
    ~Foreign() override = default;
};

// getInstances hands out the instances given, in order, and keeps the class
// and the constraints it was called with.
class ListSession : public tirsatest::FixtureSession {
public:
    explicit ListSession(std::vector<api::InstanceRef> instances)
        : tirsatest::FixtureSession({}), list(std::move(instances))
    {
    }
    InstanceIteratorRef getInstances(const api::ClassDef& type,
                                     const api::PropertySet& constraints) const override
    {
        askedClass = &type;
        askedConstraints = &constraints;
        auto* it = new api::meta::InstanceVectorIterator;
        it->getVector() = list;
        return InstanceIteratorRef(it);
    }

    mutable const api::ClassDef* askedClass = nullptr;
    mutable const api::PropertySet* askedConstraints = nullptr;

private:
    const std::vector<api::InstanceRef> list;
};

}  // namespace modeltest

#endif
