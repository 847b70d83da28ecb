// A small concrete instance for tests: a class, a property set and a plain
// pointer to its session (tests keep the session alive longer than its
// instances). Client writes refuse keys and properties whose Write
// qualifier is false; the privileged writes skip both and are recorded.
#ifndef TIRSA_TEST_SUPPORT_FIXTUREINSTANCE_H
#define TIRSA_TEST_SUPPORT_FIXTUREINSTANCE_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace tirsatest {

namespace api = com::vantor::pelk::tirsa::api;

class FixtureInstance : public api::Instance {
public:
    FixtureInstance(api::Session* session, const api::ClassDef& type,
                    const api::PropertySet& properties, bool sparse = false);

    // The instance factory of the fixture classes.
    static api::InstanceRef make(const api::SessionRef& session, const api::ClassDef& type,
                                 const api::PropertySet& keys,
                                 const api::PropertySet& constraints);

    const api::ClassDef& getClass() const override { return type; }
    std::string getNamespace() const override;
    api::SessionRef getSession() const override;
    CI_AutoPtr_U<api::ConstPropertyIterator> getProperties(bool) const override;
    api::FoundProperty findProperty(const std::string& name) const override;
    void removeProperty(const std::string& name) override;
    void setProperty(const std::string& name, const api::Value& value) override;
    std::string instanceName() const override;

    // Names written through privilegedSetProperty, in order.
    const std::vector<std::string>& privilegedWrites() const { return privileged; }
    api::PropertySet& properties() { return props; }

protected:
    bool isSparse() const override { return sparse; }
    void privilegedSetProperty(const std::string& name, const api::Value& value) override;

private:
    api::Session* const session;
    const api::ClassDef& type;
    api::PropertySet props;
    std::vector<std::string> privileged;
    const bool sparse;
};

// A new fixture instance of the class holding values given by name.
api::InstanceRef makeInstance(api::Session& session, const api::ClassDef& type,
                              const std::vector<std::pair<std::string, api::Value>>& values);

}  // namespace tirsatest

#endif
