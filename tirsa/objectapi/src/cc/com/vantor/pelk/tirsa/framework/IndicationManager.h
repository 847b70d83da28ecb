// com::vantor::pelk::tirsa::framework::IndicationManager: the process-wide
// manager through which framework providers raise indications. (Declaration
// to code against; the manager comes with the indication sources.)
// Callers take an instance's data before they call a send operation, so the
// session lock is always taken before the manager's own section.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONMANAGER_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONMANAGER_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::framework {

class IndicationManager {
public:
    IndicationManager(const IndicationManager&) = delete;
    IndicationManager& operator=(const IndicationManager&) = delete;
    virtual ~IndicationManager();

    static void initialize(const api::SessionRef& indicationSession);
    // LogicException "Indication Manager is already shutdown" after
    // shutdown; asserts that a manager exists.
    static IndicationManager& getInstance();
    // Destroys the manager, if there is one.
    static void shutdown();

    void sendInstCreation(const api::InstanceRef& sourceInstance);
    void sendInstDeletion(const api::InstanceRef& sourceInstance);
    void sendInstModification(const api::InstanceRef& sourceInstance,
                              const api::InstanceRef& previousInstance);

protected:
    explicit IndicationManager(const api::SessionRef& indicationSession);
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
