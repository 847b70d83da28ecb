// com::vantor::pelk::tirsa::cim::qualifier::ValueMapOps: reads the paired
// "ValueMap" and "Values" string-array qualifiers of a property, method or
// parameter definition. Stateless; entries are compared as whole strings.
#ifndef COM_VANTOR_PELK_TIRSA_CIM_QUALIFIER_VALUEMAPOPS_H
#define COM_VANTOR_PELK_TIRSA_CIM_QUALIFIER_VALUEMAPOPS_H

#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class MetaDef;
class Qualifier;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::cim::qualifier {

class ValueMapOps {
public:
    static const char* const CLASS_NAME;  // "ValueMapOps"

    ValueMapOps() = delete;

    // The "Values" entries, in order.
    static api::Value::StringVector getValuesNames(const api::MetaDef& def);

private:
    friend struct ValueMapOpsAccess;

    // The "ValueMap" entry at the position of valuesName in "Values".
    static api::Type::String getMappedValueString(const api::MetaDef& def,
                                                  const api::Type::String& valuesName);
    static const api::Qualifier& getQualifier(const api::MetaDef& def,
                                              const api::Type::String& qualName);
    static const api::Qualifier& getValueMapQualifier(const api::MetaDef& def);
    static const api::Qualifier& getValuesQualifier(const api::MetaDef& def);
};

}  // namespace com::vantor::pelk::tirsa::cim::qualifier

#endif
