// com::vantor::pelk::tirsa::api::InstanceConstraints: the definitions of the
// constraint properties that operations returning instances look up by
// name in their constraint set. Each is built once on first use, under the
// initialisation lock, and then shared read-only by every thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_INSTANCECONSTRAINTS_H
#define COM_VANTOR_PELK_TIRSA_API_INSTANCECONSTRAINTS_H

#include <string>

namespace com::vantor::pelk::tirsa::api {

class Property;
class PropertyDef;
class PropertySet;

class InstanceConstraints {
public:
    static const char* const CLASS_NAME;  // "InstanceConstraints"

    // "com.vantor.tirsa.api.SpecifiedInstance", a reference.
    static const PropertyDef& getSpecifiedInstance();
    // "com.vantor.tirsa.api.PropertyList", a string array.
    static const PropertyDef& getPropertyList();
    // "com.vantor.tirsa.api.AssurePopulated", a boolean.
    static const PropertyDef& getAssurePopulated();

    // "com.vantor.tirsa.api.ClientQueryInfo": defined as a string, carried
    // as the string array tag, language, query text.
    class ClientQueryInfo {
    public:
        static const PropertyDef& getConstraintDef();
        // The set's member of that name, ignoring case, or null.
        static const Property* getConstraint(const PropertySet& constraints);

        class StringAndLanguageFormat {
        public:
            static const char* const kFormatTag;  // "TIRSA Query Language and String"
            // Fills both and answers true for a value of at least three
            // elements led by the tag; otherwise leaves both alone.
            static bool getStringAndLanguage(const Property* queryConstraint,
                                             std::string& queryLanguage,
                                             std::string& queryString);
        };
    };

    InstanceConstraints() = delete;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
