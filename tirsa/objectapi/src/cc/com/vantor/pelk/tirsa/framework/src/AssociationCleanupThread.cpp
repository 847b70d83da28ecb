#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"

#include <sstream>

namespace com::vantor::pelk::tirsa::framework {

const char* const AssociationCleanupThread::CLASS_NAME = "AssociationCleanupThread";

namespace {
const unsigned int NO_LIMIT = 0xFFFFFFFFu;
}

AssociationCleanupThread::AssociationCleanupThread(InstanceManager& instanceManager)
    : bexl::mt::Thread(true, "AssociationCleanupThread"), _instanceManager(instanceManager)
{
}

AssociationCleanupThread::~AssociationCleanupThread() noexcept {}

void AssociationCleanupThread::run()
{
    FW_MARKER("run()");
    FW_ASSERT(NULL != _instanceManager.getSession());
    const std::string sessionName = _instanceManager.getSession()->instanceName();
    FW_DEBUG("=====> Starting AssociationCleanupThread for " << sessionName);
    AssociationCleanupQueue& queue = _instanceManager.getAssociationCleanupQueue();
    while (queue.ready()) {
        try {
            AssociationCleanupQueueElement* element = queue.next(NO_LIMIT);
            if (element == nullptr) {
                // Completed and drained: wait for the shutdown that follows
                // rather than spin on an empty queue.
                if (queue.ready())
                    queue.awaitShutdown();
                continue;
            }
            InstanceRef instance = element->getInstance();
            delete element;
            FW_DEBUG("Cleaning up " << instance->instanceName());
            _instanceManager.unRegisterInstance(instance);
            instance = InstanceRef();
        } catch (const api::Exception& e) {
            FW_ERROR("Exception caught when deleting association : " << e.detail());
            std::ostringstream location;
            e.displayFormatted(location, "    ", false);
            FW_ERROR("Exception location " << location.str());
        } catch (...) {
            FW_ERROR("Exception during association deletion processing");
        }
    }
    FW_DEBUG("=====> Exiting run method of AssociationCleanupThread for " << sessionName);
}

}  // namespace com::vantor::pelk::tirsa::framework
