// CI_Flow_U and CI_FlowHead_U: the flow stack, its registry and start-up.
#include "CI_Flow_U.h"

#include <ostream>
#include <unordered_set>

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_FlowEncryptor_IF.h"
#include "CI_FlowTCP_U.h"
#include "CI_Mutex.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "NX_Errors.h"
#include "dv_si_init.h"

namespace {

// Time the shutdown registry allows the TCP flows to wind down.
int32_t const TCP_SHUTDOWN_ALLOWANCE = 120;

// Built on first use and kept to the end: flows may outlive static objects.
// Keyed by address, so that listing and unlisting never call into a flow.
std::unordered_set<CI_Flow_U const*>& registry()
{
    static std::unordered_set<CI_Flow_U const*>* flows = new std::unordered_set<CI_Flow_U const*>;
    return *flows;
}

char const* const bitNames[] = {"HEAD",     "IN_FLOW", "BUFFERED", "NOREAD", "NOWRITE",
                                "PHYSICAL", "ENCRYPTOR", "BLOCK",  "LOGGER", "ACCEPTOR",
                                "USER1",    "USER2",   "USER3",    "USER4",  "USER5",
                                "USER6",    "USER7",   "USER8"};
unsigned const namedBits = sizeof bitNames / sizeof bitNames[0];

CI_Flow_U::Characteristics asSet(uint32_t bits)
{
    return static_cast<CI_Flow_U::Characteristics>(bits);
}

dv_bool_t matches(CI_Flow_U const* f, uint32_t key)
{
    return (f->characteristics() & key) == key;
}

// Set while this thread holds the stack lock for a head's forceClose, so
// that a failure below builds its context without taking the lock again.
thread_local int topologyHeld = 0;

struct HoldingTopology {
    HoldingTopology() { ++topologyHeld; }
    ~HoldingTopology() { --topologyHeld; }
};

}  // namespace

#define FLOW_NOTSUP(op) raiseNotSupported(op, __LINE__, __FILE__)

CI_Mutex& CI_Flow_U::topologyLock()
{
    static CI_Mutex* lock = new CI_Mutex();
    return *lock;
}

CI_Flow_U::CI_Flow_U() : _characteristics(NONE), _downstream(nullptr), _name() {}

CI_Flow_U::CI_Flow_U(CI_Flow_U const& other)
    : _characteristics(asSet(other._characteristics & ~static_cast<uint32_t>(IN_FLOW))),
      _downstream(nullptr),
      _name()
{
}

CI_Flow_U::~CI_Flow_U()
{
    CI_Flow_U* below = _downstream;
    _downstream = nullptr;
    delete below;
    _name.clear();
}

void CI_Flow_U::enlist(CI_Flow_U const* flow)
{
    CI_Locked_ g(topologyLock());
    registry().insert(flow);
}

void CI_Flow_U::delist(CI_Flow_U const* flow)
{
    CI_Locked_ g(topologyLock());
    registry().erase(flow);
}

void CI_Flow_U::setBits(uint32_t bits)
{
    _characteristics = asSet(_characteristics | bits);
}

void CI_Flow_U::clearBits(uint32_t bits)
{
    _characteristics = asSet(_characteristics & ~bits);
}

void CI_Flow_U::addContext(CI_Exception_& e, char const* operation) const
{
    CI_String text;
    if (topologyHeld > 0) {
        text = asStringLocked(CI_String());
    } else {
        CI_Locked_ g(topologyLock());
        text = asStringLocked(CI_String());
    }
    e.chain(CI_EFLOWID, text);
    e.chain(CI_EWHILE, CI_String(operation));
}

void CI_Flow_U::raise(CI_Exception_& e, char const* operation) const
{
    addContext(e, operation);
    e.throwThis();
    __builtin_unreachable();  // throwThis never returns
}

void CI_Flow_U::raiseNotSupported(char const* operation, unsigned line, char const* file) const
{
    CI_ExErrorCI_ENOTSUP e(line, CI_String(file));
    raise(e, operation);
}

size_t CI_Flow_U::read(char* buffer, size_t count)
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("read");
    return _downstream->read(buffer, count);
}

void CI_Flow_U::write(char const* bytes, size_t count)
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("write");
    _downstream->write(bytes, count);
}

dv_bool_t CI_Flow_U::readableNow(CI_Time const& limit) const
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("readableNow");
    return _downstream->readableNow(limit);
}

dv_bool_t CI_Flow_U::forceClose(CI_Exception const& reason)
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("forceClose");
    return _downstream->forceClose(reason);
}

dv_bool_t CI_Flow_U::forceClose()
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("forceClose");
    return _downstream->forceClose();
}

CI_String CI_Flow_U::name(CI_String const& newName)
{
    CI_Locked_ g(topologyLock());
    CI_String old = _name;
    _name = newName;
    return old;
}

CI_String CI_Flow_U::name() const
{
    return _name;
}

CI_Flow_U::Characteristics CI_Flow_U::characteristics(Characteristics set)
{
    Characteristics old = _characteristics;
    _characteristics = asSet((old & ~static_cast<uint32_t>(ALLUSER)) | (set & ALLUSER));
    return old;
}

CI_Flow_U::Characteristics CI_Flow_U::characteristics() const
{
    return _characteristics;
}

dv_bool_t CI_Flow_U::canRead() const
{
    return allows(NOREAD, &CI_Flow_U::canRead);
}

dv_bool_t CI_Flow_U::canWrite() const
{
    return allows(NOWRITE, &CI_Flow_U::canWrite);
}

dv_bool_t CI_Flow_U::allows(uint32_t refusal, dv_bool_t (CI_Flow_U::*below)() const) const
{
    if (_characteristics & refusal)
        return 0;
    if (_downstream != nullptr)
        return (_downstream->*below)();
    return (_characteristics & PHYSICAL) != 0;
}

dv_bool_t CI_Flow_U::isComplete() const
{
    return _downstream != nullptr ? _downstream->isComplete() : 0;
}

CI_String CI_Flow_U::className() const
{
    return CI_String();
}

CI_String CI_Flow_U::info(CI_String const&) const
{
    return CI_String();
}

size_t CI_Flow_U::hash() const
{
    return reinterpret_cast<uintptr_t>(this) / 32;
}

dv_bool_t CI_Flow_U::operator==(CI_Flow_U const& other) const
{
    return this == &other;
}

dv_bool_t CI_Flow_U::operator!=(CI_Flow_U const& other) const
{
    return !(*this == other);
}

size_t CI_Flow_U::bufsize() const
{
    return _downstream != nullptr ? _downstream->bufsize() : 1024;
}

size_t CI_Flow_U::minBufsize() const
{
    return _downstream != nullptr ? _downstream->minBufsize() : 1;
}

void CI_Flow_U::setDeadman(CI_Time const& deadman)
{
    if (_downstream == nullptr)
        FLOW_NOTSUP("setDeadman");
    _downstream->setDeadman(deadman);
}

CI_Time const* CI_Flow_U::getDeadman() const
{
    return _downstream != nullptr ? _downstream->getDeadman() : &CI_Time::endOfTime();
}

CI_Flow_U* CI_Flow_U::find(Characteristics key) const
{
    for (CI_Flow_U* f = _downstream; f != nullptr; f = f->_downstream)
        if (matches(f, key))
            return f;
    return nullptr;
}

CI_Flow_U* CI_Flow_U::firstBelow(CI_Flow_U* head, Characteristics key, CI_Flow_U*& above)
{
    above = head;
    CI_Flow_U* f = head->_downstream;
    while (f != nullptr && !matches(f, key)) {
        above = f;
        f = f->_downstream;
    }
    return f;
}

dv_bool_t CI_Flow_U::insertAbove(CI_Flow_U* head, Characteristics key)
{
    if (head == nullptr || !(head->_characteristics & HEAD) ||
        (_characteristics & (HEAD | IN_FLOW | PHYSICAL)) || (key & HEAD))
        FLOW_NOTSUP("insertAbove");
    CI_Flow_U* pred = nullptr;
    CI_Flow_U* target = firstBelow(head, key, pred);
    if (target == nullptr)
        return 0;
    {
        CI_Locked_ g(topologyLock());
        _downstream = target;
        pred->_downstream = this;
        setBits(IN_FLOW);
    }
    head->invokeReconfigure();
    return 1;
}

dv_bool_t CI_Flow_U::insertBelow(CI_Flow_U* head, Characteristics key)
{
    if (head == nullptr || !(head->_characteristics & HEAD) || (_characteristics & (HEAD | IN_FLOW)) ||
        (key & PHYSICAL))
        FLOW_NOTSUP("insertBelow");
    CI_Flow_U* target = nullptr;
    for (CI_Flow_U* f = head; f != nullptr; f = f->_downstream)
        if (matches(f, key))
            target = f;
    if (target == nullptr)
        return 0;
    {
        CI_Locked_ g(topologyLock());
        _downstream = target->_downstream;
        target->_downstream = this;
        setBits(IN_FLOW);
    }
    head->invokeReconfigure();
    return 1;
}

CI_Flow_U* CI_Flow_U::remove(CI_Flow_U* head, Characteristics key)
{
    if (head == nullptr) {
        CI_ExErrorCI_ENOTSUP(__LINE__, CI_String(__FILE__)).throwThis();
    }
    if (!(head->_characteristics & HEAD) || (key & HEAD))
        head->FLOW_NOTSUP("remove");
    CI_Flow_U* pred = nullptr;
    CI_Flow_U* target = firstBelow(head, key, pred);
    if (target == nullptr)
        return nullptr;
    {
        CI_Locked_ g(topologyLock());
        pred->_downstream = target->_downstream;
        target->_downstream = nullptr;
        target->clearBits(IN_FLOW);
    }
    head->invokeReconfigure();
    return target;
}

void CI_Flow_U::deleteThis()
{
    if (_characteristics & IN_FLOW)
        FLOW_NOTSUP("deleteThis");
    delete this;
}

uint8_t CI_Flow_U::sessionVersion() const
{
    return _downstream != nullptr ? _downstream->sessionVersion() : 0;
}

uint8_t CI_Flow_U::negotiationVersion() const
{
    return _downstream != nullptr ? _downstream->negotiationVersion() : 0;
}

void CI_Flow_U::reconfigure() {}

void CI_Flow_U::invokeReconfigure()
{
    if (_downstream != nullptr)
        _downstream->invokeReconfigure();
    reconfigure();
}

CI_String CI_Flow_U::toString(Characteristics set)
{
    if (set == NONE)
        return CI_String("NONE");
    CI_String out;
    for (unsigned i = 0; i < namedBits; ++i)
        if (set & (1u << i)) {
            out += '|';
            out += bitNames[i];
        }
    uint32_t rest = set & ~((1u << namedBits) - 1);
    if (rest != 0) {
        out += '|';
        out += CI_fmt(static_cast<unsigned int>(rest), CI_FMT_HEX);
    }
    return out(1);
}

CI_String CI_Flow_U::asString(CI_String const& indent) const
{
    CI_Locked_ g(topologyLock());
    return asStringLocked(indent);
}

CI_String CI_Flow_U::asStringLocked(CI_String const& indent) const
{
    CI_String out = className();
    if (out.isNull())
        out = "Unspecified flow module";
    if (!_name.isNull()) {
        out += " [";
        out += _name;
        out += "]";
    }
    out += " ";
    out += toString(_characteristics);
    out += " @";
    out += CI_fmt(static_cast<void const*>(this));
    CI_String more = info(indent);
    if (!more.isNull()) {
        out += '\n';
        out += indent;
        out += more;
    }
    if (_downstream != nullptr) {
        out += '\n';
        out += indent;
        out += "->";
        out += _downstream->asStringLocked(indent);
    }
    return out;
}

void CI_Flow_U::dumpAllFlows(std::ostream& out)
{
    CI_Locked_ g(topologyLock());
    dv_bool_t first = 1;
    for (CI_Flow_U const* f : registry()) {
        if (!(f->_characteristics & HEAD) && (f->_characteristics & IN_FLOW))
            continue;
        if (!first)
            out << '\n';
        first = 0;
        CI_String text = f->asStringLocked(CI_String());
        out.write(text.data(), static_cast<std::streamsize>(text.length()));
        out << '\n';
    }
}

dv_err_t CI_Flow_U::initialize_()
{
    try {
        trace_connection_flows = static_cast<dv_bool_t>(dv_si_option_value("DV_TRACE_CONNECTION_FLOWS"));
        if (trace_connection_flows)
            CI_ExWarning(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                         CI_String("DV_TRACE_CONNECTION_FLOWS is set: the bytes of every negotiated "
                                   "connection are traced to the standard output"))
                .log(CI_Exception_::QUIET_Level);
        CI_FlowEncryptor_IF::parse("DV_INCOMING_PROTOCOL", "CLEARTEXT",
                                   CI_FlowEncryptor_IF::inKeyExchanges,
                                   CI_FlowEncryptor_IF::inEncryptions);
        CI_FlowEncryptor_IF::parse("DV_OUTGOING_PROTOCOL", "CLEARTEXT",
                                   CI_FlowEncryptor_IF::outKeyExchanges,
                                   CI_FlowEncryptor_IF::outEncryptions);
        CI_ShutdownRegistry* registry = CI_ShutdownRegistry::std();
        // The registry takes over the closure's reference, unless it refuses it.
        CI_Closure* closure = new CI_Closure0(&CI_FlowTCP_U::shutdown);
        try {
            registry->insert(closure, CI_RelTime(TCP_SHUTDOWN_ALLOWANCE, 0));
        } catch (...) {
            closure->detach();
            throw;
        }
    } catch (CI_Exception const& e) {
        e.log(CI_Exception_::QUIET_Level);
        return e.getCode();
    }
    return 0;
}

// ---- CI_FlowHead_U ----------------------------------------------------------

CI_FlowHead_U::CI_FlowHead_U() : CI_Flow_U(), _next(USER1)
{
    setBits(HEAD);
}

CI_FlowHead_U::CI_FlowHead_U(CI_FlowHead_U const& other) : CI_Flow_U(other), _next(USER1) {}

CI_FlowHead_U::~CI_FlowHead_U() {}

CI_Flow_U* CI_FlowHead_U::clone() const
{
    return new CI_FlowHead_U(*this);
}

CI_String CI_FlowHead_U::className() const
{
    return CI_String("CI_FlowHead_U");
}

dv_bool_t CI_FlowHead_U::forceClose(CI_Exception const& reason)
{
    CI_ExErrorCI_ENOTSUP e(__LINE__, CI_String(__FILE__));
    CI_String text;
    {
        CI_Locked_ g(topologyLock());
        HoldingTopology held;
        if (_downstream != nullptr)
            return _downstream->forceClose(reason);
        text = asStringLocked(CI_String());
    }
    e.chain(CI_EFLOWID, text).chain(CI_EWHILE, CI_String("forceClose"));
    e.throwThis();
}

dv_bool_t CI_FlowHead_U::forceClose()
{
    CI_ExErrorCI_ENOTSUP e(__LINE__, CI_String(__FILE__));
    CI_String text;
    {
        CI_Locked_ g(topologyLock());
        HoldingTopology held;
        if (_downstream != nullptr)
            return _downstream->forceClose();
        text = asStringLocked(CI_String());
    }
    e.chain(CI_EFLOWID, text).chain(CI_EWHILE, CI_String("forceClose"));
    e.throwThis();
}

CI_Flow_U::Characteristics CI_FlowHead_U::allocCharacteristic()
{
    if ((_next & ALLUSER) == 0)
        FLOW_NOTSUP("allocCharacteristic");
    Characteristics given = _next;
    _next = static_cast<Characteristics>(_next << 1);
    return given;
}
