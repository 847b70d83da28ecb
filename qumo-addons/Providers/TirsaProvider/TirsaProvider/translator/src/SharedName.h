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

// The same characters as String::f2n, for values. Instances of a class
// repeat many of their texts (the system's and the classes' names, long
// descriptions): each thread keeps the texts it made last by their
// characters, so a repeated text is shared, not copied again.
WXNString sharedText(const std::string& text);

}  // namespace qumo::provider::tirsa::translator::C

#endif
