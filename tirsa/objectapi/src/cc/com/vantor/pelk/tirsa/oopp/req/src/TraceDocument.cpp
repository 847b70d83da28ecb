#include <cstring>
#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

// The local name of the tag starting at text[at] ('<' already passed).
std::string localName(const std::string& text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && !std::strchr(" \t\r\n/>", text[end]))
        ++end;
    std::string name = text.substr(at, end - at);
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Masks every attribute value of id in the tag text[from, to).
void maskId(const std::string& text, std::size_t from, std::size_t to, std::string& out)
{
    std::size_t i = from;
    while (i < to) {
        const std::size_t at = text.find("id=", i);
        if (at == std::string::npos || at + 4 > to) {
            break;
        }
        const char before = at > from ? text[at - 1] : ' ';
        const char quote = text[at + 3];
        if (!std::strchr(" \t\r\n", before) || (quote != '"' && quote != '\'')) {
            out.append(text, i, at + 3 - i);
            i = at + 3;
            continue;
        }
        const std::size_t close = text.find(quote, at + 4);
        if (close == std::string::npos || close >= to)
            break;
        out.append(text, i, at + 4 - i);
        out += '[' + std::to_string(close - at - 4) + ']';
        i = close;
    }
    out.append(text, i, to - i);
}

}  // namespace

std::string traceDocument(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos) {
            out += "<[" + std::to_string(text.size() - open - 1) + "]";
            break;
        }
        const bool endTag = open + 1 < text.size() && text[open + 1] == '/';
        const std::string name = endTag ? std::string() : localName(text, open + 1);
        const bool empty = text[close - 1] == '/';
        if (name == "trns")
            maskId(text, open, close + 1, out);
        else
            out.append(text, open, close + 1 - open);
        i = close + 1;
        if ((name == "val" || name == "ins") && !empty) {
            // The content runs to the end tag.
            std::size_t end = text.find("</", i);
            if (end == std::string::npos)
                end = text.size();
            out += '[' + std::to_string(end - i) + ']';
            i = end;
        }
    }
    return out;
}

}  // namespace com::vantor::pelk::tirsa::oopp
