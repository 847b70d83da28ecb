// qumo::MetadataException: a metadata question without an answer, such as
// the value of a qualifier that has none. Copyable, thrown by value.
#ifndef QUMO_METADATA_EXCEPTION_H
#define QUMO_METADATA_EXCEPTION_H

#include <exception>

#include "WXNString.h"

namespace qumo {

class MetadataException : public std::exception {
public:
    explicit MetadataException(const WXNString& message) : message(message) {}
    const char* what() const noexcept override { return message.data() ? message.data() : ""; }

private:
    WXNString message;
};

}  // namespace qumo

#endif
