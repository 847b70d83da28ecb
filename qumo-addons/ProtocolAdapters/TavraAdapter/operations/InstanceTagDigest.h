// tavra::InstanceTagDigest: the entity tags of any number of instances made
// with one MD5 digest object of the TLS plug-in, asked for at the first tag
// and kept, and one input text whose storage is reused, so a feed of many
// entries makes no digest object and no text per entry. A tag is the first
// 19 characters of the Base64 text of the MD5 digest of the texts of the
// instance's property values in the order a document shows them
// (TavraWexaObject::asShown; a NUL ends the input, as C text would). When the plug-in refuses MD5 (FIPS mode) or has none, every tag is
// the empty text.
//
// A feed's tags are deferred: each entry is written with PLACEHOLDER where
// its tag goes, and the tags of up to Md5Lanes::LANES entries are then
// digested together by Md5Lanes (the same MD5, many inputs at once) and
// written over their placeholders; fewer when their inputs already hold
// MOST_HELD_INPUT bytes, so entries of large values hold little memory and
// few document blocks unsent; flush writes the rest before the document is
// read. The plug-in is still asked for MD5 once: where it
// refuses, there are no tags, deferred or not.
//
// Ownership: holds its digest object.
// Thread-safety: one thread at a time.
#ifndef TAVRA_INSTANCE_TAG_DIGEST_H
#define TAVRA_INSTANCE_TAG_DIGEST_H

#include <cstddef>
#include <memory>
#include <string>

#include "Md5Lanes.h"
#include "WXNString.h"

class ISSLDigest;
class IWexaObject;

namespace tavra {

namespace writer {
class DocumentStream;
}

class InstanceTagDigest {
public:
    InstanceTagDigest();
    ~InstanceTagDigest();

    // The tag of object; empty when no digest can be made.
    WXNString tagOf(IWexaObject& object);
    // The tag of input's bytes up to its first NUL.
    WXNString tagOfText(const std::string& input);

    // What an entry holds where its deferred tag goes: as long as a tag, and
    // no escaping changes it.
    static const char PLACEHOLDER[];
    // The length of a tag and of PLACEHOLDER.
    static constexpr size_t TAG_LENGTH = 19;
    // The bytes of deferred inputs at which they are digested before the
    // lanes are full.
    static constexpr size_t MOST_HELD_INPUT = 1024 * 1024;
    // Whether there are tags at all (false when MD5 is refused).
    bool available();
    // Object's tag goes over the last PLACEHOLDER that document holds
    // between offset from and its end; written there by the time flush
    // returns, the document must outlive that.
    void defer(IWexaObject& object, writer::DocumentStream& document, size_t from);
    // The same for an instance whose input the caller makes: the texts of
    // its values as shown (appendInput), appended to the text returned,
    // before the next defer or flush. A visitor makes it in the walk that
    // writes the values, so each value's text is made once.
    std::string& defer(writer::DocumentStream& document, size_t from);
    // The same for a placeholder known to start at offset at.
    std::string& deferAt(writer::DocumentStream& document, size_t at);
    // Writes every deferred tag.
    void flush();
    // The lowest offset of document where a tag is still to be written, or
    // past: no byte before it changes any more.
    size_t pendingFrom(const writer::DocumentStream& document) const;
    // The input of object's tag, appended to text.
    static void appendInput(IWexaObject& object, std::string& text);

private:
    InstanceTagDigest(const InstanceTagDigest&) = delete;
    InstanceTagDigest& operator=(const InstanceTagDigest&) = delete;

    // The digest object, asked for once; null when refused.
    ISSLDigest* digestObject();

    std::unique_ptr<ISSLDigest> digest;
    bool asked;
    std::string input;
    // The deferred tags: each one's input (padded by flush), document and
    // offset.
    std::string deferredInput[Md5Lanes::LANES];
    writer::DocumentStream* deferredDocument[Md5Lanes::LANES];
    size_t deferredAt[Md5Lanes::LANES];
    size_t deferred;
    // The bytes of the deferred inputs but the last, which its caller may
    // still be making.
    size_t heldInput;
};

}  // namespace tavra

#endif
