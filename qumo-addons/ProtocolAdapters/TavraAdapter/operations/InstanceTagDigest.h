// tavra::InstanceTagDigest: the entity tags of any number of instances made
// with one MD5 digest object of the TLS plug-in, asked for at the first tag
// and kept, and one input text whose storage is reused, so a feed of many
// entries makes no digest object and no text per entry. A tag is the first
// 19 characters of the Base64 text of the MD5 digest of the texts of the
// instance's property values in order (a NUL ends the input, as C text
// would). When the plug-in refuses MD5 (FIPS mode) or has none, every tag is
// the empty text.
//
// Ownership: holds its digest object.
// Thread-safety: one thread at a time.
#ifndef TAVRA_INSTANCE_TAG_DIGEST_H
#define TAVRA_INSTANCE_TAG_DIGEST_H

#include <memory>
#include <string>

#include "WXNString.h"

class ISSLDigest;
class IWexaObject;

namespace tavra {

class InstanceTagDigest {
public:
    InstanceTagDigest();
    ~InstanceTagDigest();

    // The tag of object; empty when no digest can be made.
    WXNString tagOf(IWexaObject& object);
    // The tag of input's bytes up to its first NUL.
    WXNString tagOfText(const std::string& input);

private:
    InstanceTagDigest(const InstanceTagDigest&) = delete;
    InstanceTagDigest& operator=(const InstanceTagDigest&) = delete;

    // The digest object, asked for once; null when refused.
    ISSLDigest* digestObject();

    std::unique_ptr<ISSLDigest> digest;
    bool asked;
    std::string input;
};

}  // namespace tavra

#endif
