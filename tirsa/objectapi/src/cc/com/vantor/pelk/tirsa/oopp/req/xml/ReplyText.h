// com::vantor::pelk::tirsa::oopp::xml: replies, the bulk of the protocol's
// traffic, written straight into text and, in their common form, read
// straight back, without a DOM on either side. writeReply gives the bytes
// the DOM serializer gives for the same tree in the compact layout;
// readReply builds the tree the DOM parser and the bindings build, or
// declines. No state; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_XML_REPLYTEXT_H
#define COM_VANTOR_PELK_TIRSA_OOPP_XML_REPLYTEXT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/vantor/pelk/tirsa/oopp/req/xml/oopp.hxx"

namespace com::vantor::pelk::tirsa::oopp::xml {

// Appends the document of a root holding rsp and no req: one line, no
// declaration, the default namespace, attributes in name order, empty
// elements closed in their start tag. SoftwareException, and nothing
// trustworthy in out, for text the wire cannot carry: bytes that are not
// UTF-8 ("oopp-xml cannot carry text that is not valid UTF-8") or a C0
// control other than TAB, LF and CR ("oopp-xml cannot carry control
// character U+00XX in ..."). NUL is the caller's to refuse first.
void writeReply(const v1::oopp_type& root, std::string& out);

// Appends the ins element of text, with cl where given, exactly as
// writeReply writes it inside a reply. False, and out as it was, for what
// writeReply refuses and for a NUL in either: such an instance goes out
// through writeReply, which gives the refusal.
bool writeInstance(const std::string& text, const std::string* cl, std::string& out);

// Appends the document writeReply writes for a root holding only an rsp
// (no fail) with id, req, last and count ins elements, each given as
// writeInstance appended it.
void writeInstancesReply(int64_t id, int64_t req, bool last, const std::string* const* elements,
                         std::size_t count, std::string& out);

// The tree of a reply that holds only ins elements, as writeReply writes
// it: printable ASCII, no references, no comments or blanks between the
// tags. False, and root untouched, for any other text; the caller then
// reads it the general way, which also gives every error.
bool readReply(const std::string& text, std::unique_ptr<v1::oopp_type>& root);

// One ins of a reply as readInstances reads it: views into the reply's
// text (cl only when has_class).
struct InstanceText {
    std::string_view text;
    bool has_class = false;
    std::string_view cl;
};

// A reply readReply takes, without fail true, read without a tree: its
// last and its ins, in order, appended to ins as views into text, which
// must outlive them. False, ins as it was, for any other text; the caller
// then reads it the general way (readReply's tree holds the same).
bool readInstances(const std::string& text, bool& last, std::vector<InstanceText>& ins);

}  // namespace com::vantor::pelk::tirsa::oopp::xml

#endif
