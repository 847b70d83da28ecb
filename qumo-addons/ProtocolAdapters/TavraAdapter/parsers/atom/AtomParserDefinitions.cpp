#include "AtomParserDefinitions.h"

#include <cstring>

#include "Constants.h"

namespace tavra {
namespace parsers {

using atom::Constants;

const std::map<std::string, int> AtomParserDefinitions::m_atomTagMap = AtomParserDefinitions::_populateAtomTagMap();
const std::map<std::string, int> AtomParserDefinitions::m_vsxmlTagMap = AtomParserDefinitions::_populateVSXMLTagMap();

std::map<std::string, int> AtomParserDefinitions::_populateAtomTagMap() {
    return std::map<std::string, int>{
        {Constants::ATOM_FEED, TAG_FEED},
        {Constants::ATOM_ENTRY, TAG_ENTRY},
        {Constants::ATOM_ID, TAG_ID},
        {Constants::ATOM_TITLE, TAG_TITLE},
        {Constants::ATOM_UPDATED, TAG_UPDATED},
        {Constants::ATOM_AUTHOR, TAG_AUTHOR},
        {Constants::ATOM_AUTHOR_NAME, TAG_NAME},
        {Constants::ATOM_AUTHOR_EMAIL, TAG_EMAIL},
        {Constants::ATOM_AUTHOR_URI, TAG_URI},
        {Constants::ATOM_SUMMARY, TAG_SUMMARY},
        {Constants::ATOM_LINK, TAG_LINK},
        {Constants::ATOM_CONTENT, TAG_CONTENT},
        {Constants::ATOM_CATEGORY, TAG_CATEGORY},
        {Constants::ATOM_PUBLISHED, TAG_PUBLISHED},
    };
}

std::map<std::string, int> AtomParserDefinitions::_populateVSXMLTagMap() {
    return std::map<std::string, int>{
        {Constants::ATOM_TYPE, TAG_TYPE},
        {Constants::ATOM_TYPENAME, TAG_TYPENAME},
        {Constants::ATOM_PROPERTY, TAG_ATTRIBUTE},
        {Constants::ATOM_RELATIONSHIP, TAG_RELATIONSHIP},
    };
}

int AtomParserDefinitions::getTagValueByName(const WXNSmrPtr<xml::QName>& qname) {
    if (qname.IsNull())
        return TAG_UNKNOWN;
    const std::map<std::string, int>* map = nullptr;
    if (qname->namespaceUriRef() == Constants::ATOM_URI)
        map = &m_atomTagMap;
    else if (qname->namespaceUriRef() == Constants::VSC_URI)
        map = &m_vsxmlTagMap;
    if (!map)
        return TAG_UNKNOWN;
    std::map<std::string, int>::const_iterator it = map->find(qname->localNameRef());
    return it == map->end() ? TAG_UNKNOWN : it->second;
}

bool AtomParserDefinitions::equals(const char* text, const std::string& value) { return text && value == text; }

}  // namespace parsers
}  // namespace tavra
