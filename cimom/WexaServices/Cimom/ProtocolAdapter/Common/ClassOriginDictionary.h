// cimxmlpa::ClassOriginDictionary: for one class, the class of its
// inheritance chain in which each property is defined, so that writers can
// give the class origin of properties. Built once from the class and then
// only read, by any thread. Names are matched without regard to case; the
// class nearest to the starting class decides a name's origin.
#ifndef CLASS_ORIGIN_DICTIONARY_H
#define CLASS_ORIGIN_DICTIONARY_H

#include <map>
#include <string>

#include "IWexaClass.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace cimxmlpa {

class ClassOriginDictionary {
public:
    // A null class gives an empty dictionary.
    explicit ClassOriginDictionary(const WXNSmrPtr<IWexaClass>& startingClass);
    virtual ~ClassOriginDictionary();

    // The origin class name, or an empty string for an unknown property.
    WXNString getPropertyOrigin(const std::string& propertyName) const;
    WXNString getPropertyOrigin(const WXNString& propertyName) const;
    WXNSmrPtr<IWexaClass> getClass() const;

private:
    ClassOriginDictionary(const ClassOriginDictionary&) = delete;
    ClassOriginDictionary& operator=(const ClassOriginDictionary&) = delete;

    WXNSmrPtr<IWexaClass> startingClass;
    std::map<std::string, std::string> propertyOriginMap;
};

}  // namespace cimxmlpa

#endif
