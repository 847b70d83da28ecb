// tavra::parsers::AtomParserDefinitions: the tag numbers of the elements a
// request body may hold, found by namespace and local name (matched case
// sensitively). The maps are filled during static initialisation and only
// read afterwards, so lookups need no lock.
#ifndef TAVRA_PARSERS_ATOMPARSERDEFINITIONS_H
#define TAVRA_PARSERS_ATOMPARSERDEFINITIONS_H

#include <map>
#include <string>

#include "QName.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomParserDefinitions {
public:
    enum Tag {
        TAG_UNKNOWN = 0,
        TAG_FEED = 1,
        TAG_ENTRY = 2,
        TAG_ID = 3,
        TAG_TITLE = 4,
        TAG_UPDATED = 5,
        TAG_AUTHOR = 6,
        TAG_NAME = 7,
        TAG_EMAIL = 8,
        TAG_URI = 9,
        TAG_SUMMARY = 10,
        TAG_LINK = 11,
        TAG_CONTENT = 12,
        TAG_CATEGORY = 13,
        TAG_PUBLISHED = 14,
        TAG_TYPE = 15,
        TAG_TYPENAME = 16,
        TAG_ATTRIBUTE = 17,
        TAG_RELATIONSHIP = 18
    };

    // 0 for a name outside both vocabularies.
    static int getTagValueByName(const WXNSmrPtr<xml::QName>& qname);
    static bool equals(const char* text, const std::string& value);

private:
    AtomParserDefinitions() = delete;

    static std::map<std::string, int> _populateAtomTagMap();
    static std::map<std::string, int> _populateVSXMLTagMap();

    static const std::map<std::string, int> m_atomTagMap;
    static const std::map<std::string, int> m_vsxmlTagMap;
};

}  // namespace parsers
}  // namespace tavra

#endif
