// qumo::security::IChoiceCredential: a credential whose value is one of a
// fixed list of choices.
#ifndef QUMO_SECURITY_ICHOICECREDENTIAL_H
#define QUMO_SECURITY_ICHOICECREDENTIAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "ICredential.h"

namespace qumo {
namespace security {

class IChoiceCredential : public ICredential {
public:
    virtual const std::vector<std::string>& getChoices() const = 0;
    virtual uint32_t getChoiceIndex() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
