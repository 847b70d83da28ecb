#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "CI_Closure.h"
#include "CI_Thread.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/oopp/HeldBytes.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/conf/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"
#include "com/vantor/pelk/tirsa/oopp/src/OOPPSessionLog.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp {

const char* const IndicationDrain::CLASS_NAME = "IndicationDrain";
const char* const IndicationDrain::NAME_SUFFIX = "::InidicationDrain";

namespace {

typedef bexl::mt::MutexHolder<bexl::mt::CriticalSection> Holder;

const char* const IDENTIFIER = "IndicationIdentifier";
const char* const LANGUAGE = "DMTF:CQL";

const char* const QUERY_ALL = "SELECT * FROM CIM_Indication";
struct Restricted {
    const char* suffix;
    const char* query;
};
const Restricted RESTRICTED[] = {
    {"inst_create", "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_ManagedElement"},
    {"inst_modify", "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA CIM_ManagedElement"},
    {"inst_delete", "SELECT * FROM CIM_InstDeletion WHERE SourceInstance ISA CIM_ManagedElement"},
};

// The largest message the peer's framing takes, and what a request adds
// around its indications: the document's envelope, and per indication its
// element (with the indentation of a traced document).
constexpr std::size_t MESSAGE_CAP = ipc::tcp::TcpMessageStream::MAX_MESSAGE;
constexpr std::size_t ENVELOPE_RESERVE = 65536;
constexpr std::size_t ELEMENT_RESERVE = 64;

std::string providerOf(const api::Session& session)
{
    std::string instance;
    std::string provider;
    api::MetaSession::decomposeSessionId(session.getConfigSessionId(), instance, provider, false, true);
    return provider;
}

// The bytes a text takes in a document at most, markup escaped.
std::size_t escapedSize(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text) {
        switch (c) {
        case '&':
        case '\r':
            n += 5;
            break;
        case '<':
        case '>':
            n += 4;
            break;
        case '"':
        case '\'':
            n += 6;
            break;
        default:
            ++n;
        }
    }
    return n;
}

// What one indication adds to a SendIndications document, as the request
// composes it.
std::size_t wireSize(const api::InstanceRef& inst)
{
    inst->assurePopulated();
    api::InstanceRef indication = inst;
    if (dynamic_cast<api::CIM_Indication*>(inst.get()) == nullptr)
        indication = api::ind::getIndicationFactory(inst->getSession())->copyIndication(inst);
    const serial::Element element(*indication, true);
    return escapedSize(element.marshal()) + ELEMENT_RESERVE;
}

void failedSending(const std::string& provider, std::size_t count, const std::string& why)
{
    OOPP_LOG(ERROR, "failed sending indications from provider: " << escaped(provider) << "[indications count=" << count
                                                                 << "] " << why);
}

std::string identifierOf(const api::Instance& indication)
{
    const api::FoundProperty id = indication.findProperty(IDENTIFIER);
    return id != nullptr && id->getValue().isAssigned() ? id->getValue().getString() : indication.instanceName();
}

void retryAll(const std::vector<api::ind::HandOffRef>& handOffs, const std::string& why)
{
    for (const api::ind::HandOffRef& handOff : handOffs)
        if (handOff)
            handOff->retryLater(why);
}

// Counts of a thread's indications out of the buffer.
void leftBuffer(std::map<std::thread::id, std::size_t>& waitingOf, std::thread::id from, std::size_t count)
{
    const auto of = waitingOf.find(from);
    if (of == waitingOf.end())
        return;
    of->second -= std::min(of->second, count);
    if (of->second == 0)
        waitingOf.erase(of);
}

}  // namespace

// The closure of the event-loop thread; it keeps the drain alive while
// the loop runs.
class IndicationDrain::Loop : public CI_Closure {
public:
    explicit Loop(IndicationDrain* d) : drain(d) {}
    void apply() override { drain->eventLoop(); }

protected:
    ~Loop() noexcept(false) override {}

private:
    IndicationDrainRef drain;
};

// A provider's send task: its first batch, then the next ones its buffer
// holds, one after the other so that they arrive in the order raised.
class IndicationDrain::Sender : public bexl::mt::Task {
public:
    Sender(IndicationDrain* d, const std::string& p, Outgoing first, const OOPPSessionRef& s)
        : bexl::mt::Task(nullptr, "SendIndicationsTask"), drain(d), provider(p), batch(std::move(first)), sess(s)
    {
    }
    // Not run (a pool shut down): not sent.
    ~Sender() noexcept override
    {
        retry("the drain closed before they were sent");
        sess.clear();
    }

    // Its batch goes back to the buffer, shares and all.
    void keepShares() { batch.pieces.clear(); }

    void run() override
    {
        while (!batch.indications.empty()) {
            Outgoing behind = takeBehindRefusals();
            send();
            // Let go of outside the lock: the last count of an instance, a
            // session or a sender's share may be ours.
            batch = Outgoing();
            behind = Outgoing();
            sess.clear();
            Holder hold(drain->locker.acquire());
            batch = drain->nextBatch(provider, sess);
        }
    }

private:
    void retry(const std::string& why)
    {
        for (const Pending& piece : batch.pieces)
            retryAll(piece.handOffs, why);
    }

    // The shares of the piece that holds the indication at of the batch.
    const HandOffs& sharesAt(std::size_t at) const
    {
        static const HandOffs none;
        for (const Pending& piece : batch.pieces) {
            if (at < piece.count)
                return piece.handOffs;
            at -= piece.count;
        }
        return none;
    }

    void dropped(std::size_t at, const std::string& identifier, const std::string& why)
    {
        for (const api::ind::HandOffRef& handOff : sharesAt(at))
            if (handOff)
                handOff->dropped(identifier, why);
    }

    // The part from `from` of the batch, as one request: what the peer
    // dropped of it told to its shares. Counted in settled once taken.
    void request(api::Value::InstanceVector& part, std::size_t from, std::size_t& settled)
    {
        if (part.empty())
            return;
        const api::ind::HandOff::Settled there = sess->sendIndications(provider, part);
        if (!there.dropped.empty()) {
            std::map<std::string, std::size_t> index;
            for (std::size_t i = 0; i < part.size(); ++i)
                index.emplace(identifierOf(*part[i]), from + i);
            for (const std::string& id : there.dropped) {
                const auto found = index.find(id);
                if (found != index.end())
                    dropped(found->second, id, "dropped by the peer: " + there.why);
            }
        }
        settled += part.size();
        part.clear();
    }

    // The pieces behind a refusal on their line taken out of the batch:
    // their senders hand them on again, in order. Returned, to be let go of.
    Outgoing takeBehindRefusals()
    {
        const auto refused = [](const Pending& piece) {
            for (const api::ind::HandOffRef& handOff : piece.handOffs)
                if (handOff && handOff->behindARefusal())
                    return true;
            return false;
        };
        Outgoing behind;
        if (std::none_of(batch.pieces.begin(), batch.pieces.end(), refused))
            return behind;
        Outgoing keep;
        std::size_t at = 0;
        for (Pending& piece : batch.pieces) {
            const bool back = refused(piece);
            Outgoing& to = back ? behind : keep;
            const auto begin = batch.indications.begin() + static_cast<std::ptrdiff_t>(at);
            to.indications.insert(to.indications.end(), begin, begin + static_cast<std::ptrdiff_t>(piece.count));
            at += piece.count;
            if (back)
                retryAll(piece.handOffs, "behind a batch to be handed on again");
            to.pieces.push_back(std::move(piece));
        }
        batch = std::move(keep);
        return behind;
    }

    // The batch, split so that no request passes the cap; what fails is
    // logged, not sent again, and its shares told to retry.
    void send()
    {
        const api::Value::InstanceVector& inds = batch.indications;
        // Sent, or dropped as too large.
        std::size_t settled = 0;
        try {
            const std::size_t budget = MESSAGE_CAP - ENVELOPE_RESERVE - escapedSize(provider);
            api::Value::InstanceVector part;
            std::size_t from = 0;
            std::size_t bytes = 0;
            for (std::size_t i = 0; i < inds.size(); ++i) {
                const api::InstanceRef& inst = inds[i];
                const std::size_t size = wireSize(inst);
                if (size > budget) {
                    const std::string why = "indication larger than the message limit of " +
                                            std::to_string(MESSAGE_CAP) + " bytes";
                    failedSending(provider, 1, why + ": " + escaped(inst->instanceName()));
                    dropped(i, identifierOf(*inst), why);
                    ++settled;
                    continue;
                }
                if (bytes + size > budget) {
                    request(part, from, settled);
                    bytes = 0;
                }
                if (part.empty())
                    from = i;
                part.push_back(inst);
                bytes += size;
            }
            request(part, from, settled);
            return;
        } catch (const std::exception& e) {
            failedSending(provider, inds.size() - settled, e.what());
            retry(std::string("the peer did not take them: ") + e.what());
        } catch (...) {
            failedSending(provider, inds.size() - settled, "unknown exception");
            retry("the peer did not take them: unknown exception");
        }
    }

    IndicationDrainRef drain;
    const std::string provider;
    Outgoing batch;
    OOPPSessionRef sess;
};

IndicationDrain::IndicationDrain(const OOPPSessionRef& session, std::size_t maxBacklogBytes)
    : sleep_time(DEFAULT_SLEEP), max_age(DEFAULT_MAX_AGE), max_session_indications(DEFAULT_MAX_SESSION_IND),
      max_backlog_bytes(maxBacklogBytes),
      workers(new bexl::mt::ThreadPool(nullptr, WORKER_THREADS, 1, 16, 1, 300, WORKER_PENDING)),
      oopp_session(session)
{
}

IndicationDrain::~IndicationDrain()
{
    if (timer != nullptr)
        timer->detach();
}

void IndicationDrain::open()
{
    bexl::sys::StackTrack mark("open()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    // One loop per drain, and none once closed.
    if (timer != nullptr || closed.load())
        return;
    timer = new Loop(this);
    timer->attach();  // the thread's
    CI_Thread* thread = nullptr;
    try {
        thread = new CI_Thread(timer);
        thread->setName(CI_String("IndicationDrain::eventLoop"));
        opened.store(true);
        thread->start();
    } catch (...) {
        opened.store(false);
        if (thread != nullptr)
            thread->detach();
        else
            timer->detach();
        throw;
    }
    thread->detach();
    OOPP_LOG(TRACE, "opened");
}

void IndicationDrain::subscribe(const api::SessionRef& session)
{
    bexl::sys::StackTrack mark("subscribe()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (subscribeAll(session) || subscribeRestricted(session))
        return;
    OOPP_LOG(WARNING, "failed to subscribe to indications, for session: " << escaped(session->getConfigSessionId()));
}

bool IndicationDrain::subscribeAll(const api::SessionRef& session)
{
    const std::string provider = providerOf(*session);
    try {
        const std::string name = provider + NAME_SUFFIX;
        api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
        api::InstanceRef filter = factory->createFilter(name, QUERY_ALL, LANGUAGE, false);
        api::InstanceRef dest = factory->createListenerDestination(name, api::ind::IndicationReceiverRef(this));
        enable(provider, {factory->createSubscription(filter, dest)});
        OOPP_LOG(TRACE, "subscribed to all indications from provider: " << escaped(provider));
        return true;
    } catch (const api::Exception& e) {
        OOPP_LOG(NOTICE, "failed to subscribe to indications from [" << escaped(provider) << "]: " << e.what());
        return false;
    }
}

bool IndicationDrain::subscribeRestricted(const api::SessionRef& session)
{
    const std::string provider = providerOf(*session);
    try {
        const std::string name = provider + NAME_SUFFIX;
        api::ind::IndicationFactoryRef factory = api::ind::getIndicationFactory(session);
        api::InstanceRef filters[3];
        for (int i = 0; i < 3; ++i)
            filters[i] = factory->createFilter(name + RESTRICTED[i].suffix, RESTRICTED[i].query, LANGUAGE, false);
        // One destination (of the same name) each: an enabled subscription
        // stands for three references to its session, its own, its
        // filter's and its destination's, which a shared destination would
        // not hold.
        std::vector<api::InstanceRef> subs;
        for (const api::InstanceRef& filter : filters)
            subs.push_back(factory->createSubscription(
                filter, factory->createListenerDestination(name, api::ind::IndicationReceiverRef(this))));
        enable(provider, subs);
        OOPP_LOG(TRACE, "subscribed to inst creation/deletion/modify indications from provider: " << escaped(provider));
        return true;
    } catch (const api::Exception& e) {
        OOPP_LOG(NOTICE, "failed to subscribe to inst creation/deletion/modify indications from ["
                             << escaped(provider) << "]: " << e.what());
        return false;
    }
}

void IndicationDrain::enable(const std::string& provider, const std::vector<api::InstanceRef>& subs)
{
    bool made = false;
    {
        Holder hold(locker.acquire());
        subscriptions.insert(subscriptions.end(), subs.begin(), subs.end());
        // A second session of a provider keeps what the first buffered.
        made = indications.emplace(provider, Backlog()).second;
    }
    try {
        for (const api::InstanceRef& sub : subs)
            api::ind::Operations::setSubscriptionState(sub, 2);
    } catch (const api::Exception&) {
        // A failed form forwards nothing: none of its subscriptions stays
        // enabled, and a provider it made known is forgotten again.
        for (const api::InstanceRef& sub : subs) {
            try {
                api::ind::Operations::setSubscriptionState(sub, 4);
            } catch (const api::Exception&) {
            }
        }
        Holder hold(locker.acquire());
        for (const api::InstanceRef& sub : subs)
            subscriptions.erase(std::remove(subscriptions.begin(), subscriptions.end(), sub), subscriptions.end());
        if (made)
            indications.erase(provider);
        throw;
    }
}

void IndicationDrain::receive(const api::ConstInstanceRef& indication, const api::InstanceRef&)
{
    admit(api::ind::ConstInstanceVector{indication}, api::ind::HandOffRef());
}

void IndicationDrain::receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef&)
{
    admit(indications, api::ind::HandOffRef());
}

void IndicationDrain::receiveAll(const api::ind::ConstInstanceVector& indications, const api::InstanceRef&,
                                 const api::ind::HandOffRef& handOff)
{
    try {
        admit(indications, handOff);
    } catch (const std::exception& e) {
        if (handOff)
            handOff->retryLater(std::string("not buffered: ") + e.what());
        throw;
    } catch (...) {
        if (handOff)
            handOff->retryLater("not buffered");
        throw;
    }
}

void IndicationDrain::admit(const api::ind::ConstInstanceVector& raised, const api::ind::HandOffRef& handOff)
{
    if (raised.empty())
        return;
    std::vector<std::string> ids;
    std::vector<std::size_t> sizes;
    ids.reserve(raised.size());
    sizes.reserve(raised.size());
    for (const api::ConstInstanceRef& indication : raised) {
        ids.push_back(indication->getProperty(IDENTIFIER).getValue().getString());
        sizes.push_back(heldBytes(*indication));
    }
    const std::string provider = providerOf(*raised.front()->getSession());
    const std::thread::id self = std::this_thread::get_id();
    // A sender that raises faster than the peer takes waits for room, the
    // drain's lock let go; one with nothing waiting, and its own echoes,
    // never wait.
    for (;;) {
        uint64_t seen = 0;
        {
            Holder hold(locker.acquire());
            const auto buffer = indications.find(provider);
            bool echoes = true;
            for (const std::string& id : ids)
                echoes = echoes && ignore.count(id) != 0;
            if (closed.load() || !opened.load() || buffer == indications.end() ||
                buffer->second.waiting.size() < HELD_BACK_AT || buffer->second.waitingOf.count(self) == 0 ||
                echoes)
                break;
            if (sending.count(provider) == 0)
                startSending(provider);
            seen = sent_count.load();
        }
        awaitSent(seen);
    }
    Holder hold(locker.acquire());
    const auto buffer = indications.find(provider);
    std::size_t taken = 0;
    const char* lost = nullptr;
    for (std::size_t i = 0; i < raised.size(); ++i) {
        const api::ConstInstanceRef& indication = raised[i];
        const auto echo = ignore.find(ids[i]);
        if (echo != ignore.end()) {
            ignore.erase(echo);
            OOPP_LOG(TRACE, "dropping indication [echo]: " << escaped(indication->instanceName()));
            continue;
        }
        if (buffer == indications.end()) {
            OOPP_LOG(WARNING, "dropping indication [unrecognized provider: "
                                  << escaped(provider) << "]: " << escaped(indication->instanceName()));
            lost = "the drain knows no such provider";
            continue;
        }
        Backlog& backlog = buffer->second;
        if (sizes[i] > max_backlog_bytes - std::min(backlog.bytes, max_backlog_bytes)) {
            ++backlog.dropped;
            lost = "the drain's backlog is full";
            continue;
        }
        if (taken == 0)
            reportDrops(provider, backlog);
        backlog.waiting.push_back(api::InstanceRef(const_cast<api::Instance*>(indication.get())));
        backlog.sizes.push_back(sizes[i]);
        backlog.bytes += sizes[i];
        ++taken;
    }
    // The sender keeps them, and hands them on again.
    if (lost != nullptr && handOff)
        handOff->retryLater(lost);
    if (taken == 0)
        return;
    // Raised within a request's call, on its thread or one it handed its
    // work to: its answer waits for this batch too.
    buffer->second.batches.push_back(Pending{taken, handOff ? HandOffs{handOff} : HandOffs(), self, true,
                                             api::ind::Raised::shareOfCurrent()});
    buffer->second.waitingOf[self] += taken;
    // Sent at once, or in the next request of the task under way.
    if (sending.count(provider) == 0)
        startSending(provider);
}

void IndicationDrain::flush(const api::ind::Raised& raised)
{
    // Bounded: a close is seen at the next look.
    while (opened.load() && !closed.load())
        if (raised.awaitSettled(std::chrono::milliseconds(100)))
            return;
}

void IndicationDrain::flush()
{
    awaitUntil([&] {
        bool busy = !sending.empty();
        for (auto& entry : indications) {
            if (entry.second.waiting.empty())
                continue;
            busy = true;
            if (sending.count(entry.first) == 0 && !startSending(entry.first))
                break;
        }
        return !busy;
    });
}

void IndicationDrain::awaitUntil(const std::function<bool()>& done)
{
    for (;;) {
        uint64_t seen = 0;
        {
            Holder hold(locker.acquire());
            if (closed.load() || !opened.load())
                return;
            seen = sent_count.load();
            if (done())
                return;
        }
        awaitSent(seen);
    }
}

void IndicationDrain::awaitSent(uint64_t seen)
{
    // Bounded: a close or a lost wake-up is seen at the next look.
    std::unique_lock<std::mutex> waiting(sent_mu);
    sent.wait_for(waiting, std::chrono::milliseconds(100),
                  [&] { return sent_count.load() != seen || closed.load(); });
}

void IndicationDrain::reportDrops(const std::string& provider, Backlog& backlog)
{
    if (backlog.dropped == 0)
        return;
    OOPP_LOG(WARNING, "dropped " << backlog.dropped
                                 << " indications [session indication buffer overflow] of provider: "
                                 << escaped(provider) << " [backlog limit=" << max_backlog_bytes
                                 << " bytes]");
    backlog.dropped = 0;
    backlog.dropped_seen = 0;
}

IndicationDrain::Outgoing IndicationDrain::nextBatch(const std::string& provider, OOPPSessionRef& through)
{
    {
        std::lock_guard<std::mutex> told(sent_mu);
        ++sent_count;
    }
    sent.notify_all();
    Outgoing out;
    const auto buffer = indications.find(provider);
    if (closed.load() || buffer == indications.end() || buffer->second.waiting.empty()) {
        sending.erase(provider);
        through.clear();
        return out;
    }
    Backlog& backlog = buffer->second;
    api::Value::InstanceVector& waiting = backlog.waiting;
    // Whole batches while they fit in one request; one larger than a
    // request goes alone, in requests of the bound, each part having the
    // shares retried when it fails and the last settling them.
    const std::size_t bound = max_session_indications + 1;
    std::size_t n = 0;
    while (!backlog.batches.empty() && n + backlog.batches.front().count <= bound) {
        Pending& next = backlog.batches.front();
        n += next.count;
        leftBuffer(backlog.waitingOf, next.from, next.count);
        out.pieces.push_back(std::move(next));
        backlog.batches.pop_front();
    }
    if (n == 0) {
        n = bound;
        Pending& front = backlog.batches.front();
        front.count -= bound;
        leftBuffer(backlog.waitingOf, front.from, bound);
        out.pieces.push_back(Pending{bound, front.handOffs, front.from, false, api::ind::Raised::ShareRef()});
    }
    const auto end = static_cast<std::ptrdiff_t>(n);
    api::Value::InstanceVector& batch = out.indications;
    batch.assign(waiting.begin(), waiting.begin() + end);
    waiting.erase(waiting.begin(), waiting.begin() + end);
    for (std::size_t i = 0; i < n; ++i)
        backlog.bytes -= backlog.sizes[i];
    backlog.sizes.erase(backlog.sizes.begin(), backlog.sizes.begin() + end);
    OOPP_LOG(TRACE, "sending indications for provider [" << escaped(provider) << "]: " << n);
    through = oopp_session;
    return out;
}

bool IndicationDrain::startSending(const std::string& provider)
{
    if (!opened.load() || closed.load() || sending.count(provider) != 0)
        return true;
    OOPPSessionRef through;
    Outgoing out = nextBatch(provider, through);
    if (out.indications.empty())
        return true;
    // Kept for a refusal of the pool: the task then lets go of nothing.
    const api::Value::InstanceVector batch = out.indications;
    std::vector<Pending> pieces = out.pieces;
    Sender* task = new Sender(this, provider, std::move(out), through);
    bool accepted = false;
    try {
        accepted = workers->add(task, true, false);
    } catch (const std::logic_error&) {
        // The pool has been shut down meanwhile.
    }
    if (accepted) {
        sending.insert(provider);
        return true;
    }
    task->keepShares();
    delete task;
    Backlog& backlog = indications[provider];
    std::vector<std::size_t> sizes;
    sizes.reserve(batch.size());
    for (const api::InstanceRef& inst : batch) {
        sizes.push_back(heldBytes(*inst));
        backlog.bytes += sizes.back();
    }
    backlog.waiting.insert(backlog.waiting.begin(), batch.begin(), batch.end());
    backlog.sizes.insert(backlog.sizes.begin(), sizes.begin(), sizes.end());
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        backlog.waitingOf[piece->from] += piece->count;
        backlog.batches.push_front(std::move(*piece));
    }
    OOPP_LOG(WARNING, "could not schedule SendIndicationsTask for running, "
                      "thread pool is exhausted [ignore if rare and does not repeat] ");
    return false;
}

api::ind::HandOff::Settled IndicationDrain::repeat(const api::SessionRef& session,
                                                   const api::Value::InstanceVector& inds)
{
    bexl::sys::StackTrack mark("repeat()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    OOPP_LOG(TRACE, "repeating indications from provider [" << escaped(providerOf(*session)) << "]: " << inds.size());
    api::Value::InstanceVector batch;
    std::vector<std::string> ids;
    batch.reserve(inds.size());
    ids.reserve(inds.size());
    for (const api::InstanceRef& inst : inds) {
        api::InstanceRef indication = inst;
        // What cannot be sent as it stands is made an indication of the
        // session first.
        if (dynamic_cast<api::base::IndicationOps*>(inst.get()) == nullptr)
            indication = api::ind::getIndicationFactory(session)->copyIndication(inst);
        if (dynamic_cast<api::base::IndicationOps*>(indication.get()) == nullptr)
            throw SoftwareException("could not make an indication of " + inst->instanceName());
        ids.push_back(indication->getProperty(IDENTIFIER).getValue().getString());
        batch.push_back(indication);
    }
    {
        Holder hold(locker.acquire());
        const int64_t now = bexl::sys::System::timeMicros();
        for (const std::string& id : ids)
            ignore[id] = now;
    }
    // What the destinations tell of the batch: the peer learns it from the
    // answer, and marks it handed on only once it is.
    struct Told {
        std::mutex lock;
        std::condition_variable told;
        bool done = false;
        api::ind::HandOff::Settled settled;
    };
    const std::shared_ptr<Told> told = std::make_shared<Told>();
    {
        api::ind::HandOffRef handOff(new api::ind::HandOff([told](const api::ind::HandOff::Settled& settled) {
            {
                std::lock_guard<std::mutex> hold(told->lock);
                told->done = true;
                told->settled = settled;
            }
            told->told.notify_all();
        }));
        // Not under the lock: delivery may come back into receive.
        try {
            api::ind::IndicationQueue::sendAll(batch, handOff);
        } catch (const std::exception& e) {
            handOff->retryLater(e.what());
            throw;
        }
    }
    std::unique_lock<std::mutex> hold(told->lock);
    told->told.wait(hold, [&] { return told->done; });
    if (told->settled.outcome == api::ind::HandOff::Outcome::RetryLater)
        throw SoftwareException("indications of provider " + providerOf(*session) + " not taken here: " +
                                std::to_string(batch.size()) + " (" + told->settled.why + ")");
    return told->settled;
}

void IndicationDrain::eventLoop()
{
    OOPP_LOG(TRACE, "going into event loop...");
    event_loop_running.store(true);
    while (!closed.load()) {
        {
            // close ends the sleep at once.
            std::unique_lock<std::mutex> hold(wake_mu);
            wake.wait_for(hold, std::chrono::milliseconds(seam::waitMs(sleep_time)),
                          [this] { return closed.load(); });
        }
        if (closed.load())
            break;
        Holder hold(locker.acquire());
        for (auto& entry : indications) {
            Backlog& backlog = entry.second;
            if (backlog.dropped == backlog.dropped_seen)
                reportDrops(entry.first, backlog);
            else
                backlog.dropped_seen = backlog.dropped;
        }
        for (auto& entry : indications) {
            if (!entry.second.waiting.empty() && !startSending(entry.first))
                break;
        }
        const int64_t now = bexl::sys::System::timeMicros();
        const int64_t limit = seam::waitMs(max_age);
        std::size_t dropped = 0;
        for (auto it = ignore.begin(); it != ignore.end();) {
            if ((now - it->second) / 1000 > limit) {
                it = ignore.erase(it);
                ++dropped;
            } else {
                ++it;
            }
        }
        if (dropped != 0)
            OOPP_LOG(TRACE, "cleaned up ignore map, dropped indications: " << dropped);
    }
    OOPP_LOG(TRACE, "broke out of event loop");
    {
        std::lock_guard<std::mutex> hold(wake_mu);
        event_loop_running.store(false);
    }
    wake.notify_all();
}

void IndicationDrain::close()
{
    bexl::sys::StackTrack mark("close()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    OOPP_LOG(TRACE, "closing ... ");
    {
        std::lock_guard<std::mutex> hold(wake_mu);
        closed.store(true);
    }
    wake.notify_all();
    {
        std::lock_guard<std::mutex> told(sent_mu);
        ++sent_count;
    }
    sent.notify_all();
    workers->shutdown(true, true);
    std::vector<api::InstanceRef> subs;
    CI_Closure* loop = nullptr;
    // Let go of outside the lock: a sender's share may run its done.
    std::map<std::string, Backlog> unsent;
    {
        Holder hold(locker.acquire());
        subs.swap(subscriptions);
        for (auto& entry : indications) {
            reportDrops(entry.first, entry.second);
            for (const Pending& pending : entry.second.batches)
                retryAll(pending.handOffs, "the drain closed before they were sent");
        }
        unsent.swap(indications);
        sending.clear();
        oopp_session.clear();
        loop = timer;
        timer = nullptr;
    }
    // Outside the lock: the object layer takes its own locks here.
    for (const api::InstanceRef& sub : subs) {
        try {
            api::ind::Operations::setSubscriptionState(sub, 4);
        } catch (const api::Exception& e) {
            OOPP_LOG(NOTICE, "could not disable subscription " << escaped(sub->instanceName()) << ": "
                                                                << e.what());
        }
    }
    subs.clear();
    unsent.clear();
    if (loop != nullptr)
        loop->detach();
    for (int i = 0; i < 10 && event_loop_running.load(); ++i) {
        OOPP_LOG(TRACE, "waiting for event loop to complete");
        std::unique_lock<std::mutex> hold(wake_mu);
        wake.wait_for(hold, std::chrono::milliseconds(seam::waitMs(sleep_time)),
                      [this] { return !event_loop_running.load(); });
    }
    OOPP_LOG(TRACE, "closed " << (event_loop_running.load() ? "(event loop did not complete running!)" : ""));
}

}  // namespace com::vantor::pelk::tirsa::oopp
