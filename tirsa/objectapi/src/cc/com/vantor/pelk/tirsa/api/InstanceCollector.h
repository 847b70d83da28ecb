// Sinks into which operations that produce instances push their results one
// by one. add answers false once the collector accepts no more.
#ifndef COM_VANTOR_PELK_TIRSA_API_INSTANCECOLLECTOR_H
#define COM_VANTOR_PELK_TIRSA_API_INSTANCECOLLECTOR_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {

class InstanceCollector {
public:
    InstanceCollector() = default;
    virtual ~InstanceCollector() = 0;
    virtual bool add(const InstanceRef& instance) = 0;
    // add, ignoring its answer.
    InstanceCollector& operator+=(const InstanceRef& instance)
    {
        add(instance);
        return *this;
    }
};

class ConstInstanceCollector {
public:
    ConstInstanceCollector() = default;
    virtual ~ConstInstanceCollector() = 0;
    virtual bool add(const ConstInstanceRef& instance) = 0;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
