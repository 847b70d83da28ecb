// com::vantor::pelk::tirsa::api::MetaSession: the process-wide session
// registry, reached through getMetaSession(). This registry holds no
// session yet: it finds none and loads none.
#ifndef COM_VANTOR_PELK_TIRSA_API_METASESSION_H
#define COM_VANTOR_PELK_TIRSA_API_METASESSION_H

#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::api {

class PropertySet;

class MetaSession {
public:
    static const char* const CLASS_NAME;  // "MetaSession"

    struct Filter {
        enum Filters {
            Min = 0,
            None = 1,
            InstanceId = 2,
            ProviderId = 3,
            SessionId = 4,
            SessionName = 5,
            Class = 6,
            Namespace = 7,
            InstanceName = 8,
            Max = 9
        };
    };
    struct Flag {
        enum Flags { None = 0, ThrowIfNotFound = 1, ThrowIfMultiple = 2, FindFirst = 4 };
    };

    virtual ~MetaSession();
    // The first session serving id under the filter, or a nil reference.
    virtual SessionRef findSession(const std::string& id, Filter::Filters filter,
                                   Flag::Flags flag) const = 0;
    // The instance of that name, or "Object not found '<name>'.".
    virtual InstanceRef getInstance(const std::string& name,
                                    const PropertySet& constraints) const = 0;
    virtual SessionRef getSession(const std::string& sessionId,
                                  const bexl::io::Properties& configData) = 0;

    static MetaSession& getMetaSession();
};

class MetaSessionManager : public MetaSession {
public:
    static const char* const CLASS_NAME;  // "MetaSessionManager"

    MetaSessionManager() = default;
    MetaSessionManager(const MetaSessionManager&) = delete;
    MetaSessionManager& operator=(const MetaSessionManager&) = delete;

    SessionRef findSession(const std::string& id, Filter::Filters filter,
                           Flag::Flags flag) const override;
    InstanceRef getInstance(const std::string& name,
                            const PropertySet& constraints) const override;
    // No provider can be loaded yet: "Object not found '<sessionId>'.".
    SessionRef getSession(const std::string& sessionId,
                          const bexl::io::Properties& configData) override;
    // True when the registry holds no session afterwards.
    bool releaseSessions(bool shutdown);

    static MetaSessionManager& getMetaSession();
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
