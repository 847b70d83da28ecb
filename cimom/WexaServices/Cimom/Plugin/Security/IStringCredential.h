// qumo::security::IStringCredential: a credential whose value is free text.
#ifndef QUMO_SECURITY_ISTRINGCREDENTIAL_H
#define QUMO_SECURITY_ISTRINGCREDENTIAL_H

#include "ICredential.h"

namespace qumo {
namespace security {

class IStringCredential : public ICredential {
};

}  // namespace security
}  // namespace qumo

#endif
