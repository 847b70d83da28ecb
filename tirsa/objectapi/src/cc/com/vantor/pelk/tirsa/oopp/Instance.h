// com::vantor::pelk::tirsa::oopp::Instance: the proxy instance of a class
// served by the peer process. Bound to its session and class, it starts
// sparse (only what was set) and is filled once, when first needed, from
// its session (the proxy session reaches the peer); populated() marks it
// complete so that nothing is fetched. Counted; one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_OOPP_INSTANCE_H

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::oopp {

class Instance : public virtual api::base::InstanceOps {
public:
    static const char* const CLASS_NAME;  // "Instance"

    // The class definition must outlive the instance.
    Instance(const api::SessionRef& session, const api::ClassDef& cls);
    ~Instance() override;

    const api::ClassDef& getClass() const override { return *classDef; }
    void setKeyProperties(const api::PropertySet& keys) { api::base::InstanceOps::setKeyProperties(keys); }
    // From now on the instance holds all its properties.
    void populated();

protected:
    void privilegedPopulate() override;

private:
    const api::ClassDef* classDef;
    bool complete;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
