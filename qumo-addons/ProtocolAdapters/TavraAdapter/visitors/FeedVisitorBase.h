// tavra::visitors::FeedVisitorBase: what the Atom and the JSON feed visitors
// share. Both render the same feed model and differ only in the writer and
// in a few data (how text is escaped, how query parameters are joined, the
// content type and the log source), so the logic that depends on no writer
// call lives here once: hrefs and their query parameters, the property
// list, expansion, internal prefixes, the walk over properties, parameters
// and nested values, edit, action and relationship links, and sending the
// document. What the writers do differently is asked of the subclass
// through the protected hooks.
//
// Ownership: borrows the configuration, its request, socket, handler
// context and buffer (the configuration outlives the visitor); shares the
// token. Failures propagate to the caller; nothing is caught but in
// finishDocument.
// Thread-safety: one visitor per request, on the request's worker thread;
// the continuations visitAllAsCopies makes each run on one thread at a
// time, of those it shares the entries out to.
#ifndef TAVRA_VISITORS_FEED_VISITOR_BASE_H
#define TAVRA_VISITORS_FEED_VISITOR_BASE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AtomVisitorSupport.h"
#include "CIMXMLModelAccess.h"
#include "EntryIdSource.h"
#include "ISecurityToken.h"
#include "InstanceTagDigest.h"
#include "QName.h"
#include "TavraExtrinsicResponse.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CimOverTavraHttpRequest;
class IWexaInstanceName;
class IWexaNameSpacePath;
class IWexaOperationHandlerContext;
class WXNSocket;

namespace tavra {
namespace visitors {

class FeedVisitorBase : public TavraVisitor, private writer::DocumentBuffer::BlockListener {
public:
    // What one representation does differently with the same logic.
    struct Format {
        std::string (*escape)(const std::string&);
        const char* ampersand;  // joins query parameters inside the document
        bool escapeLocalNames;  // local names of element QNames are escaped too
        const char* contentType;
        const char* logSource;
    };

    // Shows visitor each object as TavraWexaObject::visitAsCopy does, in
    // order. A feed visitor writing a whole document of many entries without
    // relationship links shares them out: consecutive parts, one per
    // processor this thread may use (at most eight, divided among the feeds
    // being shared out at the time), are written on threads of their own
    // into continuations of the document and joined to it in order
    // afterwards: the same bytes in a fraction of the time.
    static void visitAllAsCopies(const std::vector<WXNSmrPtr<IWexaObject> >& objects, TavraVisitor& visitor);
    // Sets object to the next instance and answers true; false at the end.
    typedef std::function<bool(WXNSmrPtr<IWexaObject>& object)> Source;
    // The same of every instance source gives: the first ones are written as
    // they come, while the rest are still being made; the rest are read in
    // chunks by the threads that write them, as they come too (on one
    // processor: read whole, then written). A failure of source reaches the
    // caller after the instances read before it are written, as it would
    // when each were written as it came. A whole document read whole whose
    // entries cannot fail (maySendEarly) goes out as it is written.
    static void visitAllAsCopies(const Source& source, TavraVisitor& visitor);
    // The same of the results an operation still holds (hasNext, next).
    template <class Operation>
    static void visitResultsAsCopies(Operation& operation, TavraVisitor& visitor)
    {
        visitAllAsCopies(
            [&operation](WXNSmrPtr<IWexaObject>& object) {
                if (!operation.hasNext())
                    return false;
                object = operation.next();
                return true;
            },
            visitor);
    }

    using TavraVisitor::visit;
    bool hasSentPart() const override { return headSent; }
    void visit(IWexaActualParameter const& parameter) override;
    void visit(IWexaProperty& property) override;
    // The service document has a visitor of its own.
    void visit(ServiceDocumentWorkspace& workspace) override;

    void setPropertyList(const WXNSmrPtr<WXNValSlist<WXNString> >& list);
    WXNSmrPtr<WXNValSlist<WXNString> > getPropertyList() const;
    WXNSmrPtr<xml::QName> getCurrentObjectQName() const { return currentObejctQName; }
    // False for a nested feed: nested feeds never expand further.
    bool hasExpand(const std::string& relationName) const;

    // Hrefs, unescaped: the document itself, an instance, a class.
    std::string getSelfHref() const;
    std::string getSelfHref(IWexaObject& object) const;
    // The same in href (replaced): the entries of a feed reuse one buffer.
    void selfHrefOf(IWexaObject& object, std::string& href) const;
    std::string getSelfHref(IWexaClass& cls) const;
    // uri is escaped already; appends "per_page" and "fields".
    void appendSelfParameters(std::string& uri) const;
    // Appends "enumctx" to uri and writes the next link when context is set.
    void appendPaginationParams(const std::string& context, std::string& uri);
    std::string generateInternalPrefix();
    void writeEditLink(IWexaObject& object, const std::string& selfHref);
    void writeEditLink(IWexaClass& cls);
    void writeActionLinks(IWexaObject& object, const std::string& selfHref);
    void writeActionLinks(IWexaClass& cls);
    void writeRelLinks(IWexaObject& object);
    void WriteActionLinks(const std::string& nameSpace, const std::string& className,
                          const std::string& selfHref);

protected:
    FeedVisitorBase(VisitorConfig& config, const Format& format);

    // A visitor of the same kind over config that writes nothing of its own
    // (no head, no tail; it never sends) and whose entries continue this
    // document where it stands, after at least one more entry.
    virtual std::unique_ptr<FeedVisitorBase> continuation(VisitorConfig& config) = 0;
    // Makes this visitor such a continuation: on finishing it only fills in
    // its entity tags.
    void markContinuation() { continuing = true; }

    // "?" for a URI without query, else ampersand.
    static std::string separator(const std::string& uri, const char* ampersand);
    std::string escape(const std::string& text) const { return format.escape(text); }
    // Namespace URIs (and local names where the format says so) are built
    // from CIM names and must be escaped before they are written.
    void escapeQName(xml::QName& name) const;
    // The document's own self link, escaped, with its query parameters.
    std::string feedSelfHref() const;

    // Writes the deferred entity tags and the tail and, unless output is
    // appended, sends the document; for destructors, which must not throw:
    // failures are logged.
    void finishDocument(const std::function<void()>& writeTail) noexcept;

    // VisitorUtils::getLocalNamespace of object; the text is made once per
    // namespace path object, which the entries of a feed mostly share.
    const std::string& localNamespace(const IWexaObject& object);

    // The element name of object or cls, made current; an object's is
    // valid until the next object is entered.
    const xml::QName& enterObject(IWexaObject& object);
    void enterClass(IWexaClass& cls);

    // The property definitions of cls (only the keys when keysOnly).
    void visitPropertyDefs(IWexaClass& cls, bool keysOnly);
    // Visits object as a wrapper's copy of it reads (TavraWexaObject::
    // asShown), telling visit that it reads so.
    void visitShown(IWexaObject& object);
    // Whether object, being visited, reads as its wrapper's copy: its
    // values in the order of its tag's input.
    bool isShown(const IWexaObject& object) const;
    // Defers object's tag, whose placeholder the document holds at offset
    // at; the input to make in the entry's property walk, or null when it
    // was made apart (an object not shown).
    std::string* deferTag(IWexaObject& object, size_t at);
    // The properties of object the property list selects; with tagInput,
    // the texts of all its values, as its tag reads them, are appended to
    // it on the way (object must be shown).
    void visitSelectedProperties(IWexaObject& object, std::string* tagInput = nullptr);
    // For the writer of an entry's own property value: the tag input its
    // text goes to, or null (nested and array values, no tag). A writer
    // that takes it appends the value's text (ValueText) and calls
    // tagTextTaken.
    std::string* takeTagInput()
    {
        std::string* const input = pendingTagInput;
        pendingTagInput = nullptr;
        return input;
    }
    void tagTextTaken() { tagTaken = true; }
    void visitParameters(const TavraExtrinsicResponse::ParameterListPtr& parameters);
    // A method without a return value writes nothing.
    void visitReturnValue(const WXNSmrPtr<IWexaValue>& returnValue);
    // A reference (its keys) or an embedded object (all its properties)
    // under a new internal prefix; open and close write what encloses the
    // properties, open with the nested name current.
    void writeNested(const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded,
                     const std::function<void()>& open, const std::function<void()>& close);
    // The type relationships of cls's association classes.
    void writeTypeRels(IWexaClass& cls);

    // The objects related through relationName, handed to putExpansion: all
    // of them, or the first page when expanded feeds are paged.
    void writeExpansion(IWexaObject& object, const std::string& relationName, const std::string& linkUri);
    // related rendered by a nested visitor of type Inner at linkUri.
    template <class Inner>
    std::string nestedFeed(const AtomVisitorSupport::Related& related, int pageSize,
                           const std::string& linkUri) const;

    // Writer calls, escaped arguments.
    virtual void putLink(const std::string& rel, const std::string& href) = 0;
    virtual void putNextLink(const std::string& href) = 0;
    virtual void putClassAction(const std::string& rel) = 0;
    virtual void putRelLinkStart(const std::string& rel, const std::string& href) = 0;
    virtual void putRelLinkEnd() = 0;
    virtual void putTypeRel(const std::string& refClass, const std::string& role, const std::string& name,
                            const std::string& nameSpace) = 0;
    // found had a result; pageSize is 0 for an unpaged expansion.
    virtual void putExpansion(const AtomVisitorSupport::Related& found, int pageSize,
                              const std::string& linkUri) = 0;

    const Format format;
    VisitorConfig& visitorConfig;
    WXNSocket* wxnSocket;
    // The server's address as the client reached it, read once.
    const std::string ipString;
    const CimOverTavraHttpRequest& tavraCimRequest;
    // The request's base URI, read once.
    const std::string baseUri;
    WXNSmrPtr<qumo::security::ISecurityToken> tok;
    IWexaOperationHandlerContext* opContext;
    VisitorConfig::StringStreamPtr ssHolder;
    writer::DocumentStream& ss;
    WXNSmrPtr<xml::QName> currentObejctQName;
    WXNSmrPtr<xml::QName> etagQName;
    std::string enumerationContext;
    uint64_t prefixCounter;
    // The identifiers of the document's entries.
    EntryIdSource entryIds;
    AtomVisitorSupport::LinkCache linkCache;
    // The element name of the last object entered, its namespace and class.
    WXNSmrPtr<xml::QName> lastObjectQName;
    std::string lastObjectNamespace;
    WXNString lastObjectClass;
    // The entity tags of the document's entries.
    InstanceTagDigest tagDigest;
    // The object visitShown is showing, while it is.
    const IWexaObject* shownObject = nullptr;
    // The tag input of the entry being written (deferTag).
    std::string* entryTagInput = nullptr;
    // The tag input of the property being visited, until taken.
    std::string* pendingTagInput = nullptr;
    bool tagTaken = false;
    bool continuing = false;
    // The last namespace path asked for (held, so its address is not
    // reused) and its text.
    WXNSmrPtr<IWexaNameSpacePath> namespacePath;
    std::string namespaceText;
    // The object of the entry being written, when its namespace was asked.
    const IWexaObject* namespaceObject = nullptr;
    // Where the next instance likely lies, guessed from the last ones
    // written, and from the last ones writesSurely looked at.
    cimxmlpa::CIMXMLModelAccess::Ahead ahead;
    cimxmlpa::CIMXMLModelAccess::Ahead checkAhead;
    // Instances read whole and shared out, held until the document is sent.
    // A deque: a vector growing to thousands of entries would copy every
    // pointer (an atomic count on a line long out of cache) at each growth.
    std::deque<WXNSmrPtr<IWexaObject> > writtenObjects;
    std::vector<std::vector<WXNSmrPtr<IWexaObject> > > writtenChunks;
    // The document goes out as it is written; its head went out; sending
    // it failed (the rest is dropped).
    bool sendingEarly = false;
    bool headSent = false;
    bool sendFailed = false;

private:
    // Whether this visitor's entries may be written on other threads.
    bool mayShare() const;
    // Whether the document may go out while the rest of its entries are
    // written, over a chunked answer with a body, when each of them
    // writesSurely: a failure after its head left could no longer be
    // answered with an error document.
    bool maySendEarly();
    // An instance of the class of the last entry written (its element name
    // and links are made), whose keys and values are all of plain types,
    // as the shared model classes hold them: writing it cannot fail.
    bool writesSurely(const IWexaObject& object);
    // Sends the head, then the full blocks no tag is still to be written
    // into, once sending early began.
    void blockFilled() noexcept override;
    // The configuration of a continuation of this document.
    std::unique_ptr<VisitorConfig> continuationConfig();
    // visitAllAsCopies of a feed visitor; Objects is indexed like a vector.
    template <class Objects>
    void visitAllEntries(const Objects& objects);
    // The rest of source, written on up to threads threads (this one
    // included) in chunks of consecutive instances.
    void visitChunks(const Source& source, size_t threads);

    FeedVisitorBase(const FeedVisitorBase&) = delete;
    FeedVisitorBase& operator=(const FeedVisitorBase&) = delete;
};

template <class Inner>
std::string FeedVisitorBase::nestedFeed(const AtomVisitorSupport::Related& related, int pageSize,
                                        const std::string& linkUri) const
{
    VisitorConfig config(visitorConfig.getOut(), visitorConfig);
    config.setAppendOutput(true);
    config.setStringStream(VisitorConfig::StringStreamPtr(new writer::DocumentStream()));
    config.setPropertyList(VisitorConfig::PropertyListPtr(new WXNValSlist<WXNString>()));
    // Only a full page has a next page; any other nested feed must not point
    // at the enclosing enumeration.
    const bool fullPage = pageSize > 0 && static_cast<int>(related.objects.size()) == pageSize;
    config.setEnumerationContext(fullPage ? related.context : "");
    if (fullPage)
        config.setPerPage(pageSize);
    config.setUriWithoutQuery(linkUri);
    {
        Inner inner(config);
        for (const WXNSmrPtr<IWexaObject>& relatedObject : related.objects)
            inner.visit(*relatedObject);
    }
    return config.getStringStream()->str();
}

}  // namespace visitors
}  // namespace tavra

#endif
