// com::vantor::pelk::tirsa::api::ind::InstPopulator: makes an instance of a
// class from a property set: the class creates it from the set (the keys
// make its identity), then every other property of the set that the new
// instance does not already hold with that value is written without the
// instance's write checks. A class whose creation announces the instance
// (hands it to other threads) gives it the whole set before it does, so
// that nothing is written into an announced instance. Stateless.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INSTPOPULATOR_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INSTPOPULATOR_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.ind"

class InstPopulator {
public:
    static const char* const CLASS_NAME;  // "InstPopulator"

    // isUserCreation chooses the class's createInstance over newInstance.
    // Failures pass; the half-made instance is released.
    static InstanceRef createPopulated(const SessionRef& sess, const ClassDef& type,
                                       const PropertySet& data, const PropertySet& constraints,
                                       bool isUserCreation);

    InstPopulator() = delete;
};

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
