// Values from peers and settings as log lines may carry them: control
// bytes written as \xHH, the rest unchanged (instance names keep their
// own backslash escapes readable).
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_SRC_OOPPSESSIONLOG_H
#define COM_VANTOR_PELK_TIRSA_OOPP_SRC_OOPPSESSIONLOG_H

#include <string>

namespace com::vantor::pelk::tirsa::oopp {

inline std::string escaped(const std::string& value)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
