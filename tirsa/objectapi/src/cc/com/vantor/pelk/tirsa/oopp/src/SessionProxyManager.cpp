// The library's exported entries: the two session managers the object layer
// binds by name, and the image information record.
#include <typeinfo>

#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/conf/SessionConfig.h"
#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"

namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace api = com::vantor::pelk::tirsa::api;

namespace {

// The registry may unload this library while a failure of one of its
// sessions is still on its way: what leaves it is of the object layer's
// own exception type, whose code stays loaded.
template <class F>
api::SessionRef portable(F&& make)
{
    try {
        return make();
    } catch (const api::Exception& e) {
        throw api::Exception(e);
    }
}

}  // namespace

extern "C" api::base::SessionManager* com_vantor_pelk_tirsa_oopp_SessionProxyManager()
{
    class SessionProxyManager : public api::base::SessionManager {
    protected:
        // The protocol session of the provider's host comes first (its start
        // starts the host and awaits its registration); a failure leaves no
        // proxy.
        api::SessionRef getSession(const std::string& sessionId,
                                   const com::vantor::pelk::bexl::io::Properties& settings) override
        {
            return portable([&] {
                std::string oopId;
                std::string providerId;
                {
                    const oopp::conf::SessionConfig config(settings, sessionId);
                    oopId = config.getOopProviderId();
                    providerId = config.getProviderId();
                }
                // A host named like the provider itself (or not at all) would
                // bind this same entry again, without end.
                if (oopId.empty() || oopId == providerId)
                    throw oopp::SoftwareException("no out-of-process provider for " + sessionId +
                                                  api::MetaSession::getSessionIdDelimiter() + providerId + ": \"" +
                                                  oopId + "\"");
                api::SessionRef hidden = api::MetaSession::getMetaSession().getSessionHidden(
                    sessionId + api::MetaSession::getSessionIdDelimiter() + oopId, settings);
                oopp::OOPPSessionRef session(&dynamic_cast<oopp::OOPPSession&>(*hidden));
                return api::SessionRef(new oopp::SessionProxy(sessionId, settings, session));
            });
        }
    };
    return new SessionProxyManager;
}

extern "C" api::base::SessionManager* com_vantor_pelk_tirsa_oopp_OOPPSessionManager()
{
    class OOPPSessionManager : public api::base::SessionManager {
    protected:
        api::SessionRef getSession(const std::string& sessionId,
                                   const com::vantor::pelk::bexl::io::Properties& settings) override
        {
            return portable([&] { return api::SessionRef(new oopp::OOPPSession(sessionId, settings)); });
        }
    };
    return new OOPPSessionManager;
}

namespace {

const BexlImageAttr_t OOPP_ATTRIBUTES[] = {
    {"InternalName", "VantorTirsa4Oopp"},
    {"OriginalFilename", "libVantorTirsa4Oopp.so"},
};

const BexlImageInfo_t OOPP_IMAGE_INFO = {
    1,
    {1, 0, 0, 0},
    "Qumo out-of-process provider Library",
    "Qumo out-of-process providers",
    "Vantor",
    "Copyright (c) Qumo contributors",
    "1.0.0.0",
    "1.0.0.1",
    sizeof(OOPP_ATTRIBUTES) / sizeof(OOPP_ATTRIBUTES[0]),
    OOPP_ATTRIBUTES,
};

}  // namespace

// Bound within this library, so that a tool asking it by handle gets its own.
extern "C" __attribute__((visibility("protected"))) const BexlImageInfo_t* get_tirsa_image_info()
{
    return &OOPP_IMAGE_INFO;
}

namespace com::vantor::pelk::tirsa::api {

__attribute__((visibility("protected"))) const BexlImageInfo_t* GetImageInfo()
{
    return &OOPP_IMAGE_INFO;
}

}  // namespace com::vantor::pelk::tirsa::api
