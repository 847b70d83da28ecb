// qumo::pf::Exception: what the provider framework throws. Its type text is
// always "Provider"; the code is one of the framework's own (see
// MessageTable.h) or a CIM status. Copied and caught like any
// WexaBaseException.
#ifndef QUMO_PF_EXCEPTION_H
#define QUMO_PF_EXCEPTION_H

#include <cstdint>

#include "IWexaObject.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

namespace qumo {
namespace pf {

class Exception : public WexaBaseException {
public:
    // who stays empty (read back as "CIMOM").
    Exception(const WXNString& where, const WXNString& message, int32_t code);
    Exception(const WXNString& who, const WXNString& where, const WXNString& message,
              int32_t code);
};

}  // namespace pf
}  // namespace qumo

#endif
