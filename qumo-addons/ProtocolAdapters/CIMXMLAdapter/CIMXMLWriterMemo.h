// cimxmlpa::CIMXMLWriterMemo: what the CIM-XML writer learns from the class
// repository while it writes one reply: whether a property is
// Reference-qualified. A reply asks the same question for every instance of
// a class; the repository is asked once per class and property, and the
// answers for the class of the last question are kept in the order they
// were asked, so the next instance of that class costs a few comparisons
// per property.
//
// Ownership: held by the reply's CIMXMLStream, so it lives for one reply and
// a changed class is seen by the next one. One thread at a time.
//
// It also keeps the writer's ready-made markup for the properties and keys
// of the current class by position (Form), made by the writer on first use
// and dropped with the class's answers when the class or namespace changes.
#ifndef CIMXMLPA_CIMXMLWRITERMEMO_H
#define CIMXMLPA_CIMXMLWRITERMEMO_H

#include <string>
#include <unordered_map>
#include <vector>

#include "CIMXMLModelAccess.h"
#include "IWexaNameSpacePath.h"
#include "WXNValSlist.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace cimxmlpa {

class CIMXMLWriterMemo {
public:
    CIMXMLWriterMemo();

    // CIMUtil::isReferenceQualified for the path's local namespace, asked
    // once per distinct question. No path: false.
    bool isReferenceQualified(const WXNSmrPtr<IWexaNameSpacePath>& path,
                              const WXNString& className, const WXNString& propertyName);

    // The writer's markup for one property or key of the current class.
    struct Form {
        std::string name;        // as the property spells it
        const void* type;        // the type descriptor it was made for
        int kind;                // the writer's kind of that type
        bool direct;             // false: the writer goes its general way
        std::string open;        // the start tags, up to the value text
        std::string close;       // the end tags after the value text
        std::string empty;       // the whole element when there is no text
    };
    enum FormSet { PROPERTY_FORMS, KEY_FORMS };
    // The form kept at position when it was made for this class, property
    // name and type descriptor, else null. No path: null.
    const Form* form(FormSet set, size_t position, const WXNSmrPtr<IWexaNameSpacePath>& path,
                     const WXNString& className, const WXNString& propertyName,
                     const void* type);
    // A form to fill for position, replacing any kept there; valid until
    // the next call of form() or isReferenceQualified().
    Form& newForm(FormSet set, size_t position);

    // The next object's memory, asked for ahead of use
    // (CIMXMLModelAccess::Ahead).
    void touchAhead(const void* object) { _ahead.touch(object); }
    // The same for the values that hand the objects over, and for the texts
    // the objects keep, which lie elsewhere at steady distances of their own.
    void touchValueAhead(const void* value) { _valueAhead.touch(value); }
    void touchTextAhead(const void* text) { _textAhead.touch(text); }

    // The NAMESPACEPATH element last written in this reply for a path of
    // the value model's own, by style (embedded or not), when it was made
    // for this host and these namespaces, else null. The instances of a
    // reply mostly share their path, so comparing it costs less than
    // escaping it again.
    const std::string* nameSpacePathText(const WXNString& host,
                                         const WXNValSlist<WXNString>& nameSpaces,
                                         bool embedded) const;
    void keepNameSpacePathText(const WXNString& host, const WXNValSlist<WXNString>& nameSpaces,
                               bool embedded, std::string text);

    // The class name escaped as text in plain style, escaped again only
    // when another class comes.
    const std::string& escapedClassName(const WXNString& className);

    // The names of a property list without regard to case, each with the
    // position of its first mention; made once for the reply's list, so an
    // instance costs one look-up per property whatever the list's length.
    typedef std::unordered_map<std::string, size_t> ListedNames;
    const ListedNames& listedNames(const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    // name without regard to case, in scratch: the key of listedNames.
    static const std::string& foldedName(const WXNString& name, std::string& scratch);

private:
    CIMXMLWriterMemo(const CIMXMLWriterMemo&) = delete;
    CIMXMLWriterMemo& operator=(const CIMXMLWriterMemo&) = delete;

    // Bounds the memo of a reply over very many classes.
    static const size_t MAX_ENTRIES = 4096;
    // Bounds the answers and forms kept for the current class.
    static const size_t MAX_CLASS_ENTRIES = 256;

    struct ClassAnswer {
        std::string property;
        bool answer;
    };

    void usePath(const WXNSmrPtr<IWexaNameSpacePath>& path);
    // Makes className the current class; a change drops its answers and forms.
    void useClass(const WXNString& className);
    void dropClass();
    bool askRepository(const WXNSmrPtr<IWexaNameSpacePath>& path, const WXNString& className,
                       const WXNString& propertyName);

    std::string _key;  // reused for every lookup
    // The last path asked about and its text. The memo holds the path, so
    // no other path can take its address.
    WXNSmrPtr<IWexaNameSpacePath> _lastPath;
    std::string _pathText;
    std::string _scratch;
    std::unordered_map<std::string, bool> _referenceQualified;
    // The class of the last question (under _lastPath) and its answers;
    // _next is where the following property is expected.
    std::string _className;
    std::vector<ClassAnswer> _classAnswers;
    size_t _next;
    std::vector<Form> _forms[2];
    CIMXMLModelAccess::Ahead _ahead;
    CIMXMLModelAccess::Ahead _valueAhead;
    CIMXMLModelAccess::Ahead _textAhead;
    Form _scratchForm;
    struct PathText {
        bool kept = false;
        std::string host;
        std::vector<std::string> nameSpaces;
        std::string text;
    };
    PathText _pathTexts[2];
    struct EscapedName {
        bool kept = false;
        std::string name;
        std::string text;
    };
    EscapedName _escapedClassName;
    // The list listedNames was made for; held, so that no other list takes
    // its address.
    WXNSmrPtr<WXNValSlist<WXNString> > _listed;
    ListedNames _listedNames;
};

}  // namespace cimxmlpa

#endif
