// com::vantor::pelk::tirsa::api::core::ApiClassRegistrar: registers one
// class-definition function in the process-wide list of the object layer's
// classes for as long as the registering library is loaded. Registrars are
// static objects: construction (during library load) takes no lock; the
// destructor and every walk of the list hold the foundation's process-wide
// initialisation lock.
#ifndef COM_VANTOR_PELK_TIRSA_API_CORE_APICLASSREGISTRAR_H
#define COM_VANTOR_PELK_TIRSA_API_CORE_APICLASSREGISTRAR_H

#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"

namespace com::vantor::pelk::tirsa::api::core {

class ApiClassRegistrar : public meta::ClassRegistrar {
public:
    // Goes to the front of the list.
    explicit ApiClassRegistrar(ClassDefAccessor_f acc);
    ApiClassRegistrar(const ApiClassRegistrar&) = delete;
    ApiClassRegistrar& operator=(const ApiClassRegistrar&) = delete;
    // Unlinks itself.
    ~ApiClassRegistrar();

    // The newest registrar, null when none; walk on through initNext.
    static const ApiClassRegistrar* listHead();

    ApiClassRegistrar* prev;
    // initNext seen through this type.
    const meta::ClassRegistrar*& next;
};

}  // namespace com::vantor::pelk::tirsa::api::core

#endif
