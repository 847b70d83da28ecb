// The one-character string escapes that the JSON body and the filter
// parameter share: what "\c" stands for, or false when c is none of them.
#ifndef TAVRA_JSON_ESCAPES_H
#define TAVRA_JSON_ESCAPES_H

namespace tavra {
namespace parsers {

inline bool simpleEscape(char escaped, char& out)
{
    switch (escaped) {
    case '"':
    case '/':
    case '\\':
        out = escaped;
        return true;
    case 'b':
        out = '\b';
        return true;
    case 'f':
        out = '\f';
        return true;
    case 'n':
        out = '\n';
        return true;
    case 'r':
        out = '\r';
        return true;
    case 't':
        out = '\t';
        return true;
    default:
        return false;
    }
}

}  // namespace parsers
}  // namespace tavra

#endif
