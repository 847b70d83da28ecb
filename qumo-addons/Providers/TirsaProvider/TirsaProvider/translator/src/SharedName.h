// The server form of a definition's name, shared by the instances that
// carry it.
#ifndef TIRSA_TRANSLATOR_SHAREDNAME_H
#define TIRSA_TRANSLATOR_SHAREDNAME_H

#include <string>

#include "WXNString.h"

namespace qumo::provider::tirsa::translator::C {

// The same characters as String::f2n. Every instance of a class repeats
// the names of its class and properties: each thread keeps the texts it
// made last, so instances hold counted shares of one text, not copies.
WXNString sharedName(const std::string& name);

}  // namespace qumo::provider::tirsa::translator::C

#endif
