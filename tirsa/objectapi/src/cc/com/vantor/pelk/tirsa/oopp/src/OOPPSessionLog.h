// Values from peers and settings as log lines may carry them: control
// bytes written as \xHH, the rest unchanged (instance names keep their
// own backslash escapes readable).
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_SRC_OOPPSESSIONLOG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_SRC_OOPPSESSIONLOG_H

#include <string>

#include "com/vantor/pelk/bexl/type/StringOps.h"

namespace com::vantor::pelk::tirsa::oopp {

inline std::string escaped(const std::string& value)
{
    return bexl::type::StringOps::escapeControls(value);
}

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
