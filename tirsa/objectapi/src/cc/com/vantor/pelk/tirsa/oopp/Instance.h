// com::vantor::pelk::tirsa::oopp::Instance: an instance of a class served
// by a provider host, bound to its proxy session. It starts sparse (only
// its keys) and is filled from the host on first need; its writes and
// method calls go to the host through the proxy session first and are
// applied here only when the host took them. Counted; one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_OOPP_INSTANCE_H

#include <string>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api {
class ParameterSet;
}

namespace com::vantor::pelk::tirsa::oopp {

class Instance : public virtual api::base::InstanceOps {
public:
    static const char* const CLASS_NAME;  // "Instance"

    // The class definition must outlive the instance.
    Instance(const api::SessionRef& session, const api::ClassDef& cls);
    ~Instance() override;

    // Takes the other's state; SoftwareException "class mismatch: ..." for
    // another class.
    Instance& operator=(const Instance& other);

    const api::ClassDef& getClass() const override { return *cd; }
    bool invalidate() override;
    void setProperty(const std::string& name, const api::Value& value) override;
    void setProperties(const api::PropertySet& properties) override;
    api::Value invokeMethod(const std::string& name, api::ParameterSet& parameters) override;
    bool isSparse() const override { return sparse; }

    void setKeyProperties(const api::PropertySet& keys) { api::base::InstanceOps::setKeyProperties(keys); }
    // false fills a sparse instance from the host first.
    void setSparse(bool flag);
    // From now on the instance holds all its properties; nothing is fetched.
    void populated();

protected:
    void privilegedPopulate() override;

private:
    const api::ClassDef* cd;
    bool sparse;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
