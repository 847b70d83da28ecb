// CWexaInstanceName: the object model's instance name. It owns its list of
// key properties (the property objects may be shared) and caches its text
// form when built and when its namespace path is set; the cache does not
// follow later changes of shared key values.
//
// qumo::CWexaInstanceNameHelper parses the text of an instance path
// (as held in a string property) into a CWexaInstanceName.
//
// No locks: built by one thread, then shared read-only.
#ifndef CWEXA_INSTANCE_NAME_H
#define CWEXA_INSTANCE_NAME_H

#include <cstddef>

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaInstanceName : public IWexaInstanceName {
public:
    // Shares the path and the listed property objects; a null list gives no
    // keys.
    CWexaInstanceName(const WXNString& className,
                      WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keyProperties,
                      WXNSmrPtr<IWexaNameSpacePath> nameSpacePath);
    // Holds the list itself, which no one else may hold or change: the
    // list made for the name is not copied again.
    struct TakeKeys {};
    CWexaInstanceName(const WXNString& className,
                      WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > ownKeys,
                      WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, TakeKeys);
    // The object's key properties, shared; a null path becomes an empty host
    // with the default namespace.
    CWexaInstanceName(WXNSmrPtr<IWexaObject> object, WXNSmrPtr<IWexaNameSpacePath> nameSpacePath);
    // Deep copy of the keys; the path is shared.
    CWexaInstanceName(const IWexaInstanceName& rhs);
    ~CWexaInstanceName() override;

    WXNString getClassname() const override;
    WXNSmrPtr<IWexaNameSpacePath> getNameSpacePath() const override;
    size_t getNumberOfKeyProperties() const override;
    WXNSmrPtr<IWexaProperty> getKeyPropertyAt(size_t index) const override;
    WXNString toString() const override;
    // The list itself: changing it changes the keys but not the cached text.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > getKeyProperties() const override;
    void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath) override;

    // The stored members themselves, without counted copies, for readers
    // that go through many names. Valid while the name lives and does not
    // change.
    const WXNString& storedClassName() const { return _className; }
    const WXNSmrPtr<IWexaNameSpacePath>& storedNameSpacePath() const { return _nameSpacePath; }
    const WXNValSlist<WXNSmrPtr<IWexaProperty> >& storedKeyProperties() const
    {
        return *_keyProperties;
    }

private:
    CWexaInstanceName();
    CWexaInstanceName(const CWexaInstanceName&);
    CWexaInstanceName& operator=(const CWexaInstanceName&);

    void _cacheString();

    WXNString _className;
    WXNSmrPtr<IWexaNameSpacePath> _nameSpacePath;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > _keyProperties;
    WXNString _string;
};

namespace qumo {

class CWexaInstanceNameHelper {
public:
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

    // A new instance name from the path text, or null (or an exception when
    // throwOnError) when it does not parse.
    static WXNSmrPtr<IWexaInstanceName> convert(const WXNString& str, bool throwOnError);
    // Whether str parses as an instance path; never throws.
    static bool isReferenceString(const WXNString& str);

    // Each output is written only when given; outputs may hold partial
    // results after a failure.
    static bool _parseReferenceString(const WXNString& str, WXNString* host, WXNString* nameSpace,
                                      WXNString* className, PropertyList* list, bool throwOnError);

    // The parser's steps; each moves pos through the text.
    static bool _parseHostElement(const char*& pos, WXNString* host);
    static bool _parseNamespaceElement(const char*& pos, WXNString* nameSpace);
    static bool _parseClassNameElement(const char*& pos, WXNString* className);
    static bool _parseKeyBindingPairs(const char*& pos, PropertyList* list);

private:
    CWexaInstanceNameHelper();
};

}  // namespace qumo

#endif
