// C::String: text and numbers between the server's WXNString and the object
// layer's std::string. Stateless; safe on any thread.
#ifndef TIRSA_TRANSLATOR_STRING_H
#define TIRSA_TRANSLATOR_STRING_H

#include <cstdint>
#include <string>
#include <vector>

#include "WXNSmrPtr.h"
#include "WXNString.h"

template <class T>
class WXNValSlist;

namespace qumo::provider::tirsa::translator::C {

class String {
public:
    static WXNString f2n(const std::string& text);
    static std::string n2f(const WXNString& text);
    // The list's texts in list order; empty for a null list.
    static std::vector<std::string> n2f(const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    // Plain decimal.
    static std::string f2f(uint64_t number);
    static WXNString n2n(uint64_t number);
    // 0 for empty text, else the C library's atoi taken modulo 2^32.
    static uint32_t n2n(const WXNString& text);

    String() = delete;
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
