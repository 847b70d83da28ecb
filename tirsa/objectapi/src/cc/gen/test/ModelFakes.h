// Test doubles for the generated views: an instance of any view that keeps
// its properties in a map and counts the writes that reach it, and a session
// that hands out a given list of instances and remembers what it was asked.
#ifndef TIRSA_GEN_TEST_MODELFAKES_H
#define TIRSA_GEN_TEST_MODELFAKES_H

#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "support/FixtureSession.h"

namespace modeltest {

namespace api = com::vantor::pelk::tirsa::api;

// The view's writes land here as they come: no key, Write or type checks,
// so the tests see exactly what a view hands over.
template <class View>
class FakeInstance : public View {
public:
    std::string getNamespace() const override { return "root/test"; }
    api::SessionRef getSession() const override { return api::SessionRef(); }
    std::string instanceName() const override { return View::CLASS_NAME; }
    const api::Property* findProperty(const std::string& name) const override
    {
        auto it = props.find(name);
        return it == props.end() ? nullptr : &it->second;
    }
    void setProperty(const std::string& name, const api::Value& value) override
    {
        ++sets;
        auto it = props.find(name);
        if (it != props.end())
            it->second = value;
        else
            props.emplace(name, api::Property(View::classDef().getProperty(name), value));
    }
    void removeProperty(const std::string& name) override
    {
        this->getProperty(name);
        ++removes;
        props.erase(name);
    }

    // Stores a value as it stands, without counting a write.
    void put(const std::string& name, const api::Value& value)
    {
        props[name] = api::Property(View::classDef().getProperty(name), value);
    }
    const api::Value& stored(const std::string& name) const { return this->getProperty(name).getValue(); }

    int sets = 0;
    int removes = 0;

protected:
    bool isSparse() const override { return false; }
    ~FakeInstance() override = default;

private:
    std::map<std::string, api::Property> props;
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
    std::vector<api::InstanceRef> list;
};

}  // namespace modeltest

#endif
