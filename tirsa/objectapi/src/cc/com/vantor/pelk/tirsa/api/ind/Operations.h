// com::vantor::pelk::tirsa::api::ind::Operations: typed property writes
// through an instance's guarded setProperty, the subscription state, and
// the class-name test along the superclass chain.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_OPERATIONS_H
#define COM_VANTOR_PELK_TIRSA_API_IND_OPERATIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::ind {

class Operations {
public:
    static const char* const CLASS_NAME;  // "Operations"

    // Exact name of the class or of a superclass.
    static bool isANamedClass(const ClassDef& cd, const std::string& testClassName);
    static void setStringProperty(const InstanceRef& inst, const std::string& propName,
                                  const std::string& val);
    static void setStringVectorProperty(const InstanceRef& inst, const std::string& propName,
                                        const std::vector<std::string>& val);
    static void setUint16Property(const InstanceRef& inst, const std::string& propName,
                                  uint16_t val);
    // 2 enables, 4 disables; the subscription's own rules apply.
    static void setSubscriptionState(const InstanceRef& subscription, uint16_t state);

    Operations() = delete;
};

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
