#include "FeedVisitorBase.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <typeinfo>

#include "AdapterUtils.h"
#include "CI_JoinableThread.h"
#include "CIMXMLModelAccess.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CimOverTavraHttpRequest.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "Constants.h"
#include "HTTPAdapterInputData.h"
#include "IPropertyDef.h"
#include "IWexaActualParameter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "TavraHttpRequest.h"
#include "TavraWexaObject.h"
#include "ValueText.h"
#include "VisitorUtils.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WexaBaseException.h"

namespace tavra {
namespace visitors {

namespace {

typedef AtomVisitorSupport Support;
typedef cimxmlpa::CIMXMLModelAccess Access;
using atom::Constants;

// Fewer entries are not worth a thread, nor fewer than half as many per
// thread; and no more threads than this.
const size_t SplitAtLeast = 512;
const size_t MostParts = 8;

// Feeds being shared out now, and whole feeds being written from their
// sources in any way: the processors that the feeds written on one thread
// leave are divided among those shared out, so that many clients at once
// do not pay for threads that only wait.
std::atomic<size_t> sharingFeeds{0};
std::atomic<size_t> writingFeeds{0};

// Counts a feed in count while it lives (when counted); feeds is then the
// number of such feeds, this one included.
struct Counted {
    std::atomic<size_t>& count;
    const size_t feeds;
    Counted(std::atomic<size_t>& count, bool counted) : count(count), feeds(counted ? ++count : 0) {}
    ~Counted()
    {
        if (feeds != 0)
            --count;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

struct Sharing : Counted {
    explicit Sharing(bool counted) : Counted(sharingFeeds, counted) {}
    // The processors of usable this feed may use (counted only).
    size_t each(size_t usable) const
    {
        const size_t writing = writingFeeds.load();
        const size_t alone = writing > feeds ? writing - feeds : 0;
        return usable > alone ? (usable - alone) / feeds : 0;
    }
};

// A thread started to work beside this one keeps off the processor this
// one runs on: placed there, it would only wait for this one's turn to end,
// while another processor comes free (a provider still making instances is
// done long before). Where the other processors cannot be told, it stays
// where the system put it. It places itself, first thing.
template <class Call>
CI_JoinableThread besideThisThread(Call call)
{
    const int here = sched_getcpu();
    cpu_set_t set;
    CPU_ZERO(&set);
    const bool placed = here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof set, &set) == 0 &&
                        CPU_ISSET(here, &set) && CPU_COUNT(&set) >= 2;
    if (placed)
        CPU_CLR(here, &set);
    return CI_JoinableThread([placed, set, call = std::move(call)]() mutable {
        if (placed)
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        call();
    });
}

// Instances written in chunks (on several processors) are released on a
// thread of their own while the document is sent, instead of after it,
// when the next request on the connection would wait for them; without a
// thread they are released with the visitor, as before.
class ReleasedAside {
public:
    explicit ReleasedAside(std::vector<std::vector<WXNSmrPtr<IWexaObject> > >& held)
    {
        if (held.empty())
            return;
        std::vector<std::vector<WXNSmrPtr<IWexaObject> > > taken;
        taken.swap(held);
        try {
            releaser = besideThisThread([released = std::move(taken)]() mutable { released.clear(); });
        } catch (const std::system_error&) {
            // Released here, then.
        }
    }
    ~ReleasedAside()
    {
        if (releaser.joinable())
            releaser.join();
    }
    ReleasedAside(const ReleasedAside&) = delete;
    ReleasedAside& operator=(const ReleasedAside&) = delete;

private:
    CI_JoinableThread releaser;
};

// Two class names alike, compared as enterObject and writesSurely ask many
// times per feed.
bool sameName(const WXNString& a, const WXNString& b)
{
    return a.length() == b.length() &&
           (a.length() == 0 || a.data() == b.data() || std::memcmp(a.data(), b.data(), a.length()) == 0);
}

// Logs the failure being handled; for a catch block.
void logSendingFailure(const char* source) noexcept
{
    try {
        throw;
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(source, "Sending the document failed: " + e.getMessage(), WexaTraceLog::WEXA_ERROR);
    } catch (const std::exception& e) {
        AdapterUtils::log(source, WXNString("Sending the document failed: ") + e.what(), WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        AdapterUtils::log(source, "Sending the document failed", WexaTraceLog::WEXA_ERROR);
    }
}

// The entries of a source read and written together by one thread: enough
// that a chunk's own visitor costs little beside them, few enough that the
// threads end close together.
const size_t ChunkSize = 256;

// The processors this thread may run on.
size_t usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<size_t>(CPU_COUNT(&set));
}

}  // namespace

FeedVisitorBase::FeedVisitorBase(VisitorConfig& config, const Format& format)
    : format(format),
      visitorConfig(config),
      wxnSocket(config.getWXNSocket()),
      ipString(VisitorUtils::getIpString(wxnSocket)),
      tavraCimRequest(config.getTavraCimRequest()),
      baseUri(Support::text(tavraCimRequest.getTavraHttpRequest().getBaseUri())),
      tok(config.getTok()),
      opContext(config.getOpHandlerContext()),
      ssHolder(config.getStringStream()),
      ss(*ssHolder),
      etagQName(new xml::QName(Constants::ATOM_ETAG_URI, Constants::ATOM_ETAG_NAME,
                               Constants::ATOM_ETAG_PREFIX)),
      enumerationContext(config.getEnumerationContext()),
      prefixCounter(0)
{
}

void FeedVisitorBase::finishDocument(const std::function<void()>& writeTail) noexcept
{
    try {
        tagDigest.flush();
        if (continuing)
            return;
        writeTail();
        if (sendingEarly) {
            ss.document().setListener(nullptr);
            sendingEarly = false;
        }
        if (!visitorConfig.getAppendOutput()) {
            ReleasedAside aside(writtenChunks);
            const qumo::pa::common::HTTPAdapterInputData& input =
                tavraCimRequest.getTavraHttpRequest().getHttpInputData();
            if (sendFailed)
                input.getWXNGenericHTTPOStream().abandonMessage();
            else
                VisitorUtils::flushContents(ss, format.contentType, input, headSent);
        }
    } catch (...) {
        logSendingFailure(format.logSource);
    }
}

void FeedVisitorBase::setPropertyList(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    visitorConfig.setPropertyList(list);
}

WXNSmrPtr<WXNValSlist<WXNString> > FeedVisitorBase::getPropertyList() const
{
    return visitorConfig.getPropertyList();
}

bool FeedVisitorBase::hasExpand(const std::string& relationName) const
{
    return !visitorConfig.getAppendOutput() &&
           tavraCimRequest.getTavraHttpRequest().hasExpand(relationName);
}

void FeedVisitorBase::escapeQName(xml::QName& name) const
{
    name.setNamespaceUri(escape(name.getNamespaceUri()));
    if (format.escapeLocalNames)
        name.setLocalName(escape(name.getLocalName()));
}

// ---- entries on several threads -----------------------------------------

bool FeedVisitorBase::mayShare() const
{
    // Only a whole document's plain entries: relationship links would run
    // the handler's operations from the other threads.
    return !continuing && !visitorConfig.getAppendOutput() && !visitorConfig.getGenerateRelationshipLinks();
}

std::unique_ptr<VisitorConfig> FeedVisitorBase::continuationConfig()
{
    std::unique_ptr<VisitorConfig> config(new VisitorConfig(visitorConfig.getOut(), visitorConfig));
    config->setAppendOutput(true);
    config->setStringStream(VisitorConfig::StringStreamPtr(new writer::DocumentStream()));
    config->setUriWithoutQuery(visitorConfig.getUriWithoutQuery());
    config->setPerPage(visitorConfig.getPerPage());
    return config;
}

template <class Objects>
void FeedVisitorBase::visitAllEntries(const Objects& objects)
{
    const size_t count = objects.size();
    // As many parts as processors this thread may use (more would only
    // wait), each of a few hundred entries at least.
    const bool shared = !sendingEarly && mayShare() && count >= SplitAtLeast;
    Sharing sharing(shared);
    const size_t parts =
        shared ? std::min(MostParts, std::min(sharing.each(usableProcessors()), count / (SplitAtLeast / 2)))
               : 1;
    if (parts < 2) {
        for (const WXNSmrPtr<IWexaObject>& object : objects)
            visitShown(*object);
        return;
    }
    // Every part but the first: a continuation of this document, written on
    // a thread of its own.
    struct Part {
        size_t from = 0;
        size_t to = 0;
        std::unique_ptr<VisitorConfig> config;
        std::unique_ptr<FeedVisitorBase> visitor;
        std::exception_ptr failure;
        CI_JoinableThread thread;
    };
    std::vector<Part> others(parts - 1);
    for (size_t k = 0; k < others.size(); ++k) {
        Part& part = others[k];
        part.from = count * (k + 1) / parts;
        part.to = count * (k + 2) / parts;
        part.config = continuationConfig();
        part.visitor = continuation(*part.config);
    }
    const auto write = [&objects](Part& part) {
        try {
            for (size_t i = part.from; i < part.to; ++i)
                part.visitor->visitShown(*objects[i]);
            part.visitor->tagDigest.flush();
        } catch (...) {
            part.failure = std::current_exception();
        }
    };
    // The threads are waited for however this thread leaves.
    struct Join {
        std::vector<Part>& parts;
        ~Join()
        {
            for (Part& part : parts) {
                if (part.thread.joinable())
                    part.thread.join();
            }
        }
    } join{others};
    for (Part& part : others) {
        try {
            part.thread = besideThisThread([&write, &part] { write(part); });
        } catch (const std::system_error&) {
            // No thread to be had: written on this one, below.
        }
    }
    for (size_t i = 0; i < others.front().from; ++i)
        visitShown(*objects[i]);
    for (Part& part : others) {
        if (part.thread.joinable())
            part.thread.join();
        else
            write(part);
    }
    // The first failure in document order is the one a single thread meets.
    for (const Part& part : others) {
        if (part.failure)
            std::rethrow_exception(part.failure);
    }
    // Internal prefixes are numbered through the document: parts that
    // numbered their own are written again here, in order.
    const bool numbered = std::any_of(others.begin(), others.end(),
                                      [](const Part& part) { return part.visitor->prefixCounter != 0; });
    for (const Part& part : others) {
        if (numbered) {
            for (size_t i = part.from; i < part.to; ++i)
                visitShown(*objects[i]);
        } else {
            ss.append(*part.config->getStringStream());
        }
    }
}

void FeedVisitorBase::visitAllAsCopies(const std::vector<WXNSmrPtr<IWexaObject> >& objects, TavraVisitor& visitor)
{
    FeedVisitorBase* feed = dynamic_cast<FeedVisitorBase*>(&visitor);
    if (feed != nullptr) {
        feed->visitAllEntries(objects);
        return;
    }
    for (const WXNSmrPtr<IWexaObject>& object : objects)
        TavraWexaObject::visitAsCopy(*object, visitor);
}

void FeedVisitorBase::visitAllAsCopies(const Source& source, TavraVisitor& visitor)
{
    FeedVisitorBase* feed = dynamic_cast<FeedVisitorBase*>(&visitor);
    const Counted writing(writingFeeds, feed != nullptr && feed->mayShare());
    WXNSmrPtr<IWexaObject> object;
    bool more = true;
    size_t written = 0;
    while (more && (feed == nullptr || written < SplitAtLeast / 2)) {
        more = source(object);
        if (more) {
            if (feed != nullptr)
                feed->visitShown(*object);
            else
                TavraWexaObject::visitAsCopy(*object, visitor);
            ++written;
        }
    }
    if (!more)
        return;
    if (feed->mayShare()) {
        Sharing sharing(true);
        const size_t parts = std::min(MostParts, sharing.each(usableProcessors()));
        if (parts >= 2) {
            feed->visitChunks(source, parts);
            return;
        }
    }
    std::deque<WXNSmrPtr<IWexaObject> > rest;
    std::exception_ptr failure;
    // Each instance is looked at as it comes.
    bool sure = feed->maySendEarly();
    try {
        while (source(object)) {
            sure = sure && !object.IsNull() && feed->writesSurely(*object);
            rest.push_back(std::move(object));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Entries that cannot fail go out as they are written.
    if (!failure && sure && !rest.empty()) {
        feed->sendingEarly = true;
        feed->ss.document().setListener(feed);
    }
    feed->visitAllEntries(rest);
    // Releasing thousands of instances takes time the client would wait
    // for: they go with the visitor, after the document is sent.
    feed->writtenObjects.swap(rest);
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

// Whether a value's text is written with no way to fail: a value of the
// shared model class, unassigned or of a plain type (a timestamp only in
// the form written without the library's conversion, which refuses
// invalid ones); a null value too.
bool plainValue(const IWexaValue* value)
{
    if (value == nullptr)
        return true;
    if (typeid(*value) != typeid(CWexaValue))
        return false;
    const CWexaValue& own = static_cast<const CWexaValue&>(*value);
    if (!own.isAssigned())
        return true;
    const IWexaType* const type = own.storedType().Get();
    if (type == CWexaType::datetime.Get()) {
        const WXNString* text = own.storedText();
        return text != nullptr && text->data() != nullptr &&
               Support::isPlainTimestamp(text->data(), ValueText::cutAtNul(text->data(), text->length()));
    }
    return ValueText::isPlainScalar(type);
}

bool plainProperty(const IWexaProperty* property)
{
    if (property == nullptr)
        return true;
    const CWexaProperty* const plain = Access::property(*property);
    return plain != nullptr && plainValue(plain->storedValue().Get());
}

}  // namespace

bool FeedVisitorBase::maySendEarly()
{
    if (!mayShare() || lastObjectQName.IsNull())
        return false;
    const qumo::pa::common::HTTPAdapterInputData& input = tavraCimRequest.getTavraHttpRequest().getHttpInputData();
    return input.getWXNHTTPRequest().getMethodEnum() != WXNHTTPRequest::HTTP_HEAD &&
           input.getWXNGenericHTTPOStream().getStreamType() == WXNGenericHTTPStreamBuf::Chunked;
}

bool FeedVisitorBase::writesSurely(const IWexaObject& object)
{
    const CWexaBaseObject* const plain = Access::object(object);
    if (plain == nullptr)
        return false;
    // Asked for at once, as the entry's writing does (visitShown).
    checkAhead.touch(plain);
    Access::touchProperties(*plain, plain->getNumberOfProperties(true));
    const IWexaInstanceName* const name = plain->storedInstanceName().Get();
    const CWexaInstanceName* const plainName = name == nullptr ? nullptr : Access::name(*name);
    if (plainName == nullptr)
        return false;
    if (!sameName(plain->getClassName(), lastObjectClass))
        return false;
    // Asked again for the entry itself, which enters its object afresh.
    if (localNamespace(object) != lastObjectNamespace)
        return false;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > key(plainName->storedKeyProperties());
    while (key()) {
        if (key.key().IsNull() || !plainProperty(key.key().Get()))
            return false;
    }
    const size_t count = plain->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        if (!plainProperty(plain->storedPropertyAt(i).Get()))
            return false;
    }
    return true;
}

void FeedVisitorBase::blockFilled() noexcept
{
    if (!sendingEarly)
        return;
    if (sendFailed) {
        // Nothing more goes out: what is written is dropped as it fills.
        ss.document().releaseBefore(tagDigest.pendingFrom(ss), [](const struct iovec*, size_t) {});
        return;
    }
    const qumo::pa::common::HTTPAdapterInputData& input = tavraCimRequest.getTavraHttpRequest().getHttpInputData();
    WXNGenericHTTPOStream& out = input.getWXNGenericHTTPOStream();
    try {
        if (!headSent) {
            // Set first: a head that failed half-way is out all the same.
            headSent = true;
            VisitorUtils::sendHead(format.contentType, input);
        }
        ss.document().releaseBefore(tagDigest.pendingFrom(ss), [&out](const struct iovec* runs, size_t count) {
            VisitorUtils::sendBody(runs, count, out);
        });
        return;
    } catch (...) {
        logSendingFailure(format.logSource);
    }
    sendFailed = true;
}

// The rest of a source is read in chunks by whichever thread is free, so
// that entries are written while the provider still makes the later ones
// and no thread waits for a slower one's share. Each chunk is written into
// a continuation of its own and joined in order.
void FeedVisitorBase::visitChunks(const Source& source, size_t threads)
{
    struct Chunk {
        std::vector<WXNSmrPtr<IWexaObject> > objects;
        std::unique_ptr<VisitorConfig> config;
        std::unique_ptr<FeedVisitorBase> visitor;
        // The visitor numbered internal prefixes of its own.
        bool numbered = false;
        // Of writing the chunk, and of the source after its objects.
        std::exception_ptr failure;
        std::exception_ptr sourceFailure;
    };
    // A deque: a chunk stays where it is while others are added.
    std::deque<Chunk> chunks;
    std::mutex pulling;
    bool ended = false;
    // A chunk that could not be had: no more are read.
    std::exception_ptr unrecorded;
    const auto work = [&]() {
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::lock_guard<std::mutex> guard(pulling);
                if (ended)
                    return;
                try {
                    chunks.emplace_back();
                } catch (...) {
                    unrecorded = std::current_exception();
                    ended = true;
                    return;
                }
                chunk = &chunks.back();
                try {
                    chunk->objects.reserve(ChunkSize);
                    WXNSmrPtr<IWexaObject> object;
                    while (chunk->objects.size() < ChunkSize) {
                        if (!source(object)) {
                            ended = true;
                            break;
                        }
                        chunk->objects.push_back(std::move(object));
                    }
                } catch (...) {
                    chunk->sourceFailure = std::current_exception();
                    ended = true;
                }
                if (chunk->objects.empty())
                    return;
                try {
                    chunk->config = continuationConfig();
                    chunk->visitor = continuation(*chunk->config);
                } catch (...) {
                    chunk->failure = std::current_exception();
                    ended = true;
                    return;
                }
            }
            try {
                for (const WXNSmrPtr<IWexaObject>& object : chunk->objects)
                    chunk->visitor->visitShown(*object);
                chunk->visitor->tagDigest.flush();
                // Done with here, on the thread that wrote with it; its text
                // stays with the configuration.
                chunk->numbered = chunk->visitor->prefixCounter != 0;
                chunk->visitor.reset();
            } catch (...) {
                chunk->failure = std::current_exception();
                std::lock_guard<std::mutex> guard(pulling);
                ended = true;
                return;
            }
        }
    };
    {
        std::vector<CI_JoinableThread> helpers;
        // The helpers are waited for however this thread leaves.
        struct Join {
            std::vector<CI_JoinableThread>& threads;
            ~Join()
            {
                for (CI_JoinableThread& thread : threads) {
                    if (thread.joinable())
                        thread.join();
                }
            }
        } join{helpers};
        helpers.reserve(threads - 1);
        for (size_t i = 1; i < threads; ++i) {
            try {
                helpers.push_back(besideThisThread(work));
            } catch (const std::system_error&) {
                // Fewer threads: the chunks are shared among those there are.
                break;
            }
        }
        work();
    }
    // The first failure in document order is the one a single thread meets.
    for (const Chunk& chunk : chunks) {
        if (chunk.failure)
            std::rethrow_exception(chunk.failure);
        if (chunk.sourceFailure)
            break;
    }
    // Internal prefixes are numbered through the document: chunks that
    // numbered their own are written again here, in order.
    const bool numbered =
        std::any_of(chunks.begin(), chunks.end(), [](const Chunk& chunk) { return chunk.numbered; });
    for (Chunk& chunk : chunks) {
        if (numbered) {
            for (const WXNSmrPtr<IWexaObject>& object : chunk.objects)
                visitShown(*object);
        } else if (chunk.config != nullptr) {
            ss.append(*chunk.config->getStringStream());
        }
        // Released after the document is sent, as the instances of a feed
        // written on one thread are.
        writtenChunks.push_back(std::move(chunk.objects));
        if (chunk.sourceFailure)
            std::rethrow_exception(chunk.sourceFailure);
    }
    if (unrecorded)
        std::rethrow_exception(unrecorded);
}

// ---- links ------------------------------------------------------------

std::string FeedVisitorBase::getSelfHref() const
{
    return Support::documentHref(visitorConfig.getUriWithoutQuery(), ipString, tavraCimRequest);
}

std::string FeedVisitorBase::getSelfHref(IWexaObject& object) const
{
    std::string href;
    selfHrefOf(object, href);
    return href;
}

void FeedVisitorBase::selfHrefOf(IWexaObject& object, std::string& href) const
{
    Support::objectHref(object, ipString, baseUri, href);
}

std::string FeedVisitorBase::getSelfHref(IWexaClass& cls) const
{
    return Support::classHref(cls, ipString, tavraCimRequest);
}

std::string FeedVisitorBase::separator(const std::string& uri, const char* ampersand)
{
    return uri.find('?') == std::string::npos ? "?" : ampersand;
}

std::string FeedVisitorBase::feedSelfHref() const
{
    std::string self = escape(getSelfHref());
    appendSelfParameters(self);
    return self;
}

void FeedVisitorBase::appendSelfParameters(std::string& uri) const
{
    const TavraHttpRequest& request = tavraCimRequest.getTavraHttpRequest();
    int perPage = request.getPerPage();
    if (perPage == 0)
        perPage = visitorConfig.getPerPage();
    if (perPage > 0 && uri.find(TavraHttpRequest::PARAM_PER_PAGE) == std::string::npos)
        uri += separator(uri, format.ampersand) + TavraHttpRequest::PARAM_PER_PAGE + "=" + std::to_string(perPage);
    const std::string fields = request.getFieldsString();
    if (!fields.empty())
        uri += separator(uri, format.ampersand) + escape(fields);
}

void FeedVisitorBase::appendPaginationParams(const std::string& context, std::string& uri)
{
    if (context.empty() || uri.find(CimOverTavraHttpRequest::ENUM_CTX) != std::string::npos)
        return;
    uri += separator(uri, format.ampersand) + CimOverTavraHttpRequest::ENUM_CTX + "=" + escape(context);
    putNextLink(uri);
}

std::string FeedVisitorBase::generateInternalPrefix() { return "e" + std::to_string(prefixCounter++); }

// ---- properties, parameters and nested values --------------------------

const std::string& FeedVisitorBase::localNamespace(const IWexaObject& object)
{
    // Asked several times per entry: once per entry is enough.
    if (&object == namespaceObject)
        return namespaceText;
    namespaceObject = &object;
    // A model instance's path is read where it is held: the feed's entries
    // share it, and a counted copy per entry fights over its count.
    if (const CWexaBaseObject* plain = Access::object(object)) {
        const IWexaInstanceName* name = plain->storedInstanceName().Get();
        if (name != nullptr) {
            if (const CWexaInstanceName* plainName = Access::name(*name)) {
                const WXNSmrPtr<IWexaNameSpacePath>& path = plainName->storedNameSpacePath();
                if (path.IsNull() || path.Get() != namespacePath.Get()) {
                    namespaceText = path.IsNull() ? std::string() : Support::text(path->getLocalNameSpacePath());
                    namespacePath = path;
                }
                return namespaceText;
            }
        }
    }
    const WXNSmrPtr<IWexaInstanceName> name = object.getInstanceName();
    const WXNSmrPtr<IWexaNameSpacePath> path =
        name.IsNull() ? WXNSmrPtr<IWexaNameSpacePath>() : name->getNameSpacePath();
    if (path.IsNull() || path.Get() != namespacePath.Get()) {
        namespaceText = path.IsNull() ? std::string() : Support::text(path->getLocalNameSpacePath());
        namespacePath = path;
    }
    return namespaceText;
}

const xml::QName& FeedVisitorBase::enterObject(IWexaObject& object)
{
    // A feed's entries are mostly of one class in one namespace: their
    // element name is made once and shared (it is never changed once made).
    // A new entry: the last one's object may be gone, its address reused.
    namespaceObject = nullptr;
    const std::string& nameSpace = localNamespace(object);
    const WXNString& className = object.getClassName();
    if (lastObjectQName.IsNull() || !sameName(className, lastObjectClass) || lastObjectNamespace != nameSpace) {
        VisitorUtils::formatObjectQName(object, lastObjectQName);
        escapeQName(*lastObjectQName);
        lastObjectNamespace = nameSpace;
        lastObjectClass = className;
    }
    currentObejctQName = lastObjectQName;
    return *currentObejctQName;
}

void FeedVisitorBase::enterClass(IWexaClass& cls)
{
    VisitorUtils::formatClassQName(cls, currentObejctQName);
    escapeQName(*currentObejctQName);
}

void FeedVisitorBase::visitPropertyDefs(IWexaClass& cls, bool keysOnly)
{
    IPropertyDefIteratorRef defs = cls.getPropertyDefs(true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (keysOnly && def.findQualifier("Key", false) == nullptr)
            continue;
        const IWexaType& type = def.getType();
        const char* kind = type.isReference() ? "reference" : type.isObject() ? "embedded" : "generic";
        visit(def.getName(), type.getName(), kind);
    }
}

void FeedVisitorBase::visitShown(IWexaObject& object)
{
    // The instances of a large feed lie outside the caches: this one's
    // values and where the next one likely lies are asked for at once,
    // instead of waited for one by one as the entry reads them.
    if (const CWexaBaseObject* plain = Access::object(object)) {
        ahead.touch(plain);
        Access::touchProperties(*plain, plain->getNumberOfProperties(true));
    }
    TavraWexaObject::asShown(object, [this](IWexaObject& shown) {
        struct Shown {
            const IWexaObject*& at;
            ~Shown() { at = nullptr; }
        } showing{shownObject};
        shownObject = &shown;
        visit(shown);
    });
}

bool FeedVisitorBase::isShown(const IWexaObject& object) const
{
    return &object == shownObject || typeid(object) == typeid(TavraWexaObject);
}

std::string* FeedVisitorBase::deferTag(IWexaObject& object, size_t at)
{
    std::string& input = tagDigest.deferAt(ss, at);
    if (isShown(object))
        return &input;
    // Another order of properties than the walk's: read apart.
    InstanceTagDigest::appendInput(object, input);
    return nullptr;
}

void FeedVisitorBase::visitSelectedProperties(IWexaObject& object, std::string* tagInput)
{
    const WXNSmrPtr<WXNValSlist<WXNString> >& propertyList = visitorConfig.propertyListRef();
    const size_t count = object.getNumberOfProperties(true);
    // A model instance's properties and values are read where they are
    // held, without a counted copy each: the instances of a feed are often
    // shared by many requests at once.
    // (Holders only where needed: even an empty counted pointer allocates.)
    const CWexaBaseObject* const plain = Access::object(object);
    std::optional<WXNSmrPtr<IWexaProperty> > heldProperty;
    std::optional<WXNSmrPtr<IWexaValue> > heldValue;
    for (size_t i = 0; i < count; ++i) {
        const WXNSmrPtr<IWexaProperty>* property = nullptr;
        if (plain != nullptr)
            property = &plain->storedPropertyAt(i);
        else
            property = &heldProperty.emplace(object.getPropertyAt(i, true));
        if (property->IsNull())
            continue;
        const bool selected = VisitorUtils::canStreamProperty(*property, propertyList);
        if (tagInput == nullptr) {
            if (selected)
                visit(**property);
            continue;
        }
        // Every value is in the tag, written or not; a writer that has the
        // value's text at hand appends it itself (takeTagInput).
        const CWexaProperty* const plainProperty = Access::property(**property);
        const WXNSmrPtr<IWexaValue>* value = nullptr;
        if (plainProperty != nullptr)
            value = &plainProperty->storedValue();
        else
            value = &heldValue.emplace((*property)->getValue());
        if (value->IsNull())
            continue;
        tagTaken = false;
        if (selected) {
            pendingTagInput = tagInput;
            struct Pending {
                std::string*& input;
                ~Pending() { input = nullptr; }
            } pending{pendingTagInput};
            visit(**property);
        }
        if (!tagTaken)
            ValueText::append(**value, *tagInput);
    }
}

void FeedVisitorBase::visit(IWexaActualParameter const& parameter)
{
    WXNSmrPtr<IWexaValue> value = parameter.getValue();
    if (value.IsNull())
        return;
    CWexaProperty property(parameter.getName(), value, false);
    visit(property);
}

void FeedVisitorBase::visit(IWexaProperty& property)
{
    // A property without a value (a NULL property) writes nothing, as in
    // CIM-XML, instead of failing the whole document.
    if (const CWexaProperty* plain = Access::property(property)) {
        if (IWexaValue* value = plain->storedValue().Get())
            visit(property, *value);
        return;
    }
    WXNSmrPtr<IWexaValue> value = property.getValue();
    if (!value.IsNull())
        visit(property, *value);
}

void FeedVisitorBase::visit(ServiceDocumentWorkspace&) {}

void FeedVisitorBase::visitParameters(const TavraExtrinsicResponse::ParameterListPtr& parameters)
{
    if (parameters.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
    while (++it) {
        if (!it.key().IsNull())
            visit(static_cast<const IWexaActualParameter&>(*it.key()));
    }
}

void FeedVisitorBase::visitReturnValue(const WXNSmrPtr<IWexaValue>& returnValue)
{
    if (returnValue.IsNull())
        return;
    CWexaProperty property("returnValue", returnValue, false);
    visit(property, *returnValue);
}

void FeedVisitorBase::writeNested(const WXNSmrPtr<IWexaInstanceName>& name, IWexaObject* embedded,
                                  const std::function<void()>& open, const std::function<void()>& close)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys;
    size_t count = 0;
    WXNSmrPtr<IWexaInstanceName> instanceName = name;
    if (embedded == nullptr) {
        if (name.IsNull())
            return;
        keys = name->getKeyProperties();
        count = keys.IsNull() ? 0 : keys->entries();
    } else {
        count = embedded->getNumberOfProperties(true);
        // An embedded instance need not have a path: name it by its class.
        if (instanceName.IsNull())
            instanceName = WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
                embedded->getClassName(), WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
                WXNSmrPtr<IWexaNameSpacePath>()));
    }
    if (count == 0)
        return;

    const WXNSmrPtr<xml::QName> saved = currentObejctQName;
    VisitorUtils::formatInstanceNameQName(instanceName, generateInternalPrefix(), currentObejctQName);
    escapeQName(*currentObejctQName);
    open();
    if (embedded == nullptr) {
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (++it) {
            if (!it.key().IsNull())
                visit(*it.key());
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = embedded->getPropertyAt(i, true);
            if (!property.IsNull())
                visit(*property);
        }
    }
    close();
    currentObejctQName = saved;
}

// ---- edit, action and relationship links -------------------------------

void FeedVisitorBase::writeEditLink(IWexaObject& object, const std::string& selfHref)
{
    if (linkCache.capabilities(localNamespace(object), Support::text(object.getClassName()))
            .editable)
        putLink("edit", escape(selfHref));
}

void FeedVisitorBase::writeEditLink(IWexaClass& cls)
{
    if (linkCache.capabilities(Support::text(cls.getNamespace()), Support::text(cls.getName())).editable)
        putClassAction("edit");
}

void FeedVisitorBase::writeActionLinks(IWexaObject& object, const std::string& selfHref)
{
    WriteActionLinks(localNamespace(object), Support::text(object.getClassName()), selfHref);
}

void FeedVisitorBase::writeActionLinks(IWexaClass& cls)
{
    WriteActionLinks(Support::text(cls.getNamespace()), Support::text(cls.getName()), "");
}

void FeedVisitorBase::WriteActionLinks(const std::string& nameSpace, const std::string& className,
                                       const std::string& selfHref)
{
    const std::vector<std::string>& operations = linkCache.capabilities(nameSpace, className).operations;
    for (const std::string& operation : operations) {
        const std::string relation =
            escape(std::string(Constants::QUMO_SCHEMA_URI) + nameSpace + "/" + className + "/action/" + operation);
        if (selfHref.empty())
            putClassAction(relation);
        else
            putLink(relation, escape(selfHref + "/action/" + operation));
    }
}

void FeedVisitorBase::writeRelLinks(IWexaObject& object)
{
    if (!visitorConfig.getGenerateRelationshipLinks())
        return;
    const std::string self = getSelfHref(object);
    const std::vector<std::string>& relations = linkCache.associationClasses(object, opContext, tok);
    for (const std::string& relationName : relations) {
        const std::string linkUri = self + "/relationships/" + relationName;
        putRelLinkStart(escape(std::string(Constants::QUMO_SCHEMA_URI) + "relationship/" + relationName),
                        escape(linkUri));
        if (hasExpand(relationName))
            writeExpansion(object, relationName, linkUri);
        putRelLinkEnd();
    }
}

void FeedVisitorBase::writeTypeRels(IWexaClass& cls)
{
    VisitorUtils::ClassListPtr associations = VisitorUtils::getReferenceClasses(cls, opContext, tok);
    if (associations.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*associations);
    while (++it) {
        if (it.key().IsNull())
            continue;
        std::string refClass;
        std::string role;
        if (Support::farEnd(cls, *it.key(), refClass, role))
            putTypeRel(escape(refClass), escape(role), escape(Support::text(it.key()->getName())),
                       escape(Support::text(it.key()->getNamespace())));
    }
}

void FeedVisitorBase::writeExpansion(IWexaObject& object, const std::string& relationName,
                                     const std::string& linkUri)
{
    if (opContext == nullptr)
        return;
    const int pageSize = Support::expandedPageSize();
    const AtomVisitorSupport::Related found =
        pageSize == 0 ? Support::associators(object, relationName, *opContext, tok)
                      : Support::associatorsPage(object, relationName, *opContext, tok, pageSize);
    if (found.hadResult)
        putExpansion(found, pageSize, linkUri);
}

}  // namespace visitors
}  // namespace tavra
