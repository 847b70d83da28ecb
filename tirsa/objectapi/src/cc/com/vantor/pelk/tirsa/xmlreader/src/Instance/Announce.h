// The life-cycle indications the method handlers send: made for a session,
// with the instance they are about as source, and delivered in the calling
// thread when the session has indications enabled.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_ANNOUNCE_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_ANNOUNCE_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::xmlreader::announce {

void creation(const api::SessionRef& session, const api::InstanceRef& source);
void deletion(const api::SessionRef& session, const api::InstanceRef& source);
// Without a previous instance only the source is set; with one, also the
// perceived severity Minor.
void modification(const api::SessionRef& session, const api::InstanceRef& source,
                  const api::InstanceRef& previous = api::InstanceRef());

}  // namespace com::vantor::pelk::tirsa::xmlreader::announce

#endif
