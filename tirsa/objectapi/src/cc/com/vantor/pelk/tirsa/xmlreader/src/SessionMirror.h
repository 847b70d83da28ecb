// The Name text of a related-instance list's mirror in the instance cache:
// every member's name followed by one blank, a blank inside a name written
// as a backslash and a blank. A text without such names reads as before.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_SESSIONMIRROR_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_SESSIONMIRROR_H

#include <string>
#include <vector>

namespace com::vantor::pelk::tirsa::xmlreader::mirror {

// The name as it is written, without the blank that follows it.
std::string escapeName(const std::string& name);
// The items of a Name text: split at the blanks that an even run of
// backslashes (or none) precedes, one backslash of an odd run dropped; a
// text without a blank is one item, without white space around it.
std::vector<std::string> items(const std::string& text);

}  // namespace com::vantor::pelk::tirsa::xmlreader::mirror

#endif
