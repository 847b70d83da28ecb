// com::vantor::pelk::tirsa::oopp::xml: replies, the bulk of the protocol's
// traffic, written straight into text and, in their common form, read
// straight back, without a DOM on either side. writeReply gives the bytes
// the DOM serializer gives for the same tree in the compact layout;
// readReply builds the tree the DOM parser and the bindings build, or
// declines. No state; any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_XML_REPLYTEXT_H
#define COM_VANTOR_PELK_TIRSA_OOPP_XML_REPLYTEXT_H

#include <memory>
#include <string>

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

// The tree of a reply that holds only ins elements, as writeReply writes
// it: printable ASCII, no references, no comments or blanks between the
// tags. False, and root untouched, for any other text; the caller then
// reads it the general way, which also gives every error.
bool readReply(const std::string& text, std::unique_ptr<v1::oopp_type>& root);

}  // namespace com::vantor::pelk::tirsa::oopp::xml

#endif
