#include "Instance/Announce.h"

#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/ind/Indications.h"

namespace com::vantor::pelk::tirsa::xmlreader::announce {

void creation(const api::SessionRef& session, const api::InstanceRef& source)
{
    api::ind::InstCreationRef indication(new api::ind::InstCreation(session));
    indication->setSourceInstance(source);
    indication->send();
}

void deletion(const api::SessionRef& session, const api::InstanceRef& source)
{
    api::ind::InstDeletionRef indication(new api::ind::InstDeletion(session));
    indication->setSourceInstance(source);
    indication->send();
}

void modification(const api::SessionRef& session, const api::InstanceRef& source,
                  const api::InstanceRef& previous)
{
    api::ind::InstModificationRef indication(new api::ind::InstModification(session));
    indication->setSourceInstance(source);
    if (previous) {
        indication->setPreviousInstance(previous);
        indication->setPerceivedSeverity(api::CIM_Indication::kPerceivedSeverity_Minor);
    }
    indication->send();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::announce
