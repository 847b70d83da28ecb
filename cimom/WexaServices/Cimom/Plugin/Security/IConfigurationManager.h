// qumo::security::IConfigurationManager: the marker base from which a
// plug-in derives its own configuration manager.
#ifndef QUMO_SECURITY_ICONFIGURATIONMANAGER_H
#define QUMO_SECURITY_ICONFIGURATIONMANAGER_H

namespace qumo {
namespace security {

class IConfigurationManager {
public:
    virtual ~IConfigurationManager() {}
};

}  // namespace security
}  // namespace qumo

#endif
