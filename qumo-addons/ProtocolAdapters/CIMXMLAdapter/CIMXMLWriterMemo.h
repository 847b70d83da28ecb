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
#ifndef CIMXMLPA_CIMXMLWRITERMEMO_H
#define CIMXMLPA_CIMXMLWRITERMEMO_H

#include <string>
#include <unordered_map>
#include <vector>

#include "IWexaNameSpacePath.h"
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

private:
    CIMXMLWriterMemo(const CIMXMLWriterMemo&) = delete;
    CIMXMLWriterMemo& operator=(const CIMXMLWriterMemo&) = delete;

    // Bounds the memo of a reply over very many classes.
    static const size_t MAX_ENTRIES = 4096;
    // Bounds the answers kept for the current class.
    static const size_t MAX_CLASS_ENTRIES = 256;

    struct ClassAnswer {
        std::string property;
        bool answer;
    };

    void usePath(const WXNSmrPtr<IWexaNameSpacePath>& path);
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
};

}  // namespace cimxmlpa

#endif
