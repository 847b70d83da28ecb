#include "ClassOriginDictionary.h"

namespace cimxmlpa {

namespace {

// ASCII only, byte by byte: property names are CIM identifiers.
std::string lowerCase(const char* text, size_t length)
{
    std::string result(text != nullptr ? text : "", text != nullptr ? length : 0);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string lowerCase(const WXNString& text)
{
    return lowerCase(text.data(), text.length());
}

}  // namespace

ClassOriginDictionary::ClassOriginDictionary(const WXNSmrPtr<IWexaClass>& startingClass)
    : startingClass(startingClass)
{
    for (WXNSmrPtr<IWexaClass> current = startingClass; !current.IsNull();
         current = current->getBaseClass()) {
        const WXNString className = current->getName();
        const std::string origin(className.data() != nullptr ? className.data() : "",
                                 className.length());
        qumo::StringIteratorRef names = current->getPropertyDefNames(false);
        while (names.get() != nullptr && names->hasNext())
            propertyOriginMap.emplace(lowerCase(names->next()), origin);
    }
}

ClassOriginDictionary::~ClassOriginDictionary() {}

WXNString ClassOriginDictionary::getPropertyOrigin(const std::string& propertyName) const
{
    auto found = propertyOriginMap.find(lowerCase(propertyName.data(), propertyName.size()));
    if (found == propertyOriginMap.end())
        return WXNString("");
    return WXNString(found->second.data(), found->second.size());
}

WXNString ClassOriginDictionary::getPropertyOrigin(const WXNString& propertyName) const
{
    return getPropertyOrigin(std::string(propertyName.data() != nullptr ? propertyName.data() : "",
                                         propertyName.length()));
}

WXNSmrPtr<IWexaClass> ClassOriginDictionary::getClass() const
{
    return startingClass;
}

}  // namespace cimxmlpa
