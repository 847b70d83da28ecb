// The exception base: construction, copies and chains, levels, texts,
// logging and the exception log ring.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <ctype.h>
#include <exception>
#include <string>

#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_stacktrace.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "dv_si_time.h"

#include "CI_CircularLogBuffer.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Initializer.h"
#include "CI_Mutex.h"
#include "CI_String.h"
#include "CI_Thread.h"
#include "CI_Time.h"

namespace {

// Bytes that survive substitution and steer fold.
const char kNoBreakSpace = static_cast<char>(0xA0);
const char kBreakPermitted = static_cast<char>(0x82);

dv_err_flags_t errorFlags(dv_err_t code)
{
    dv_err_flags_t flags = 0;
    (void)dv_si_get_error_info(code, nullptr, nullptr, nullptr, &flags);
    return flags;
}

void writeTrace()
{
    dv_POSIXstacktrace(0, __LINE__, __FILE__);
}

CI_String decimal(unsigned long v)
{
    char buf[24];
    snprintf(buf, sizeof buf, "%lu", v);
    return CI_String(buf);
}

} // namespace

// Ranks by level code: 1..6 for Q..F, -1 for the unranked levels, -2 for
// codes that are no level.
#define CI_LEVEL_ROW_(b) -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2
const int CI_Exception_::_levelMap[128] = {
    CI_LEVEL_ROW_(0),   // 0..15
    CI_LEVEL_ROW_(16),  // 16..31
    // 32..47: '-' is 45
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1, -2, -2,
    // 48..63: '?' is 63
    -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1,
    // 64..79: 'D' 68, 'E' 69, 'F' 70, 'N' 78
    -2, -2, -2, -2, 2, 5, 6, -2, -2, -2, -2, -2, -2, -2, 3, -2,
    // 80..95: 'P' 80, 'Q' 81, 'W' 87
    -1, 1, -2, -2, -2, -2, -2, 4, -2, -2, -2, -2, -2, -2, -2, -2,
    CI_LEVEL_ROW_(96),  // 96..111
    CI_LEVEL_ROW_(112), // 112..127
};
#undef CI_LEVEL_ROW_

dv_bool_t CI_Exception_::_suppressLocation = 0;
CI_Mutex *CI_Exception_::_mu = new CI_Mutex;
CI_CircularLogBuffer_Ptr CI_Exception_::_exceptionLog(nullptr, 0);

namespace {

CI_Initializer logBufferInit(&CI_Exception_::LogBufferInitialize);
const CI_String kHyphen("-");

} // namespace

// ---------------------------------------------------------------------------
// Construction, copies, chains

CI_Exception_::CI_Exception_()
    : _code(0), _next(nullptr), _line(0), _file(CI_String::none)
{
    for (int i = 0; i < 6; ++i)
        _set[i] = 0;
}

CI_Exception_::CI_Exception_(unsigned line, const CI_String &file, dv_err_t code,
                             const CI_String &p1, const CI_String &p2,
                             const CI_String &p3, const CI_String &p4,
                             const CI_String &p5, const CI_String &p6)
    : _code(0), _next(nullptr), _line(line), _file(line != 0 ? file : CI_String::none)
{
    for (int i = 0; i < 6; ++i)
        _set[i] = 0;
    if (errorFlags(code) & SI_ERR_SPECIAL_TRACE)
        writeTrace();
    copyData(code, p1, p2, p3, p4, p5, p6);
}

CI_Exception_::CI_Exception_(const CI_Exception_ &other) : CI_Exception_()
{
    deepCopy(*this, other);
}

CI_Exception_ &CI_Exception_::operator=(const CI_Exception_ &other)
{
    deepCopy(*this, other);
    return *this;
}

CI_Exception_::~CI_Exception_()
{
    delete _next;
}

void CI_Exception_::copyData(dv_err_t code, const CI_String &p1, const CI_String &p2,
                             const CI_String &p3, const CI_String &p4,
                             const CI_String &p5, const CI_String &p6)
{
    _code = code;
    const CI_String *p[6] = {&p1, &p2, &p3, &p4, &p5, &p6};
    for (int i = 0; i < 6; ++i) {
        _p[i] = *p[i];
        _set[i] = !p[i]->isNone();
    }
}

void CI_Exception_::deepCopy(CI_Exception_ &dst, const CI_Exception_ &src)
{
    if (&dst == &src)
        return;
    // Copy everything before dropping dst's chain: src may be part of it.
    CI_Exception_ *chainCopy = src._next != nullptr ? new CI_ExChained(*src._next) : nullptr;
    dst._code = src._code;
    dst._line = src._line;
    dst._file = src._file;
    for (int i = 0; i < 6; ++i) {
        dst._p[i] = src._p[i];
        dst._set[i] = src._set[i];
    }
    CI_Exception_ *old = dst._next;
    dst._next = chainCopy;
    delete old;
}

CI_Exception_ *CI_Exception_::lastInChain()
{
    CI_Exception_ *e = this;
    while (e->_next != nullptr)
        e = e->_next;
    return e;
}

CI_Exception_ &CI_Exception_::chain(dv_err_t code, const CI_String &p1,
                                    const CI_String &p2, const CI_String &p3,
                                    const CI_String &p4, const CI_String &p5,
                                    const CI_String &p6)
{
    return chain(0u, CI_String::none, code, p1, p2, p3, p4, p5, p6);
}

CI_Exception_ &CI_Exception_::chain(unsigned line, const CI_String &file, dv_err_t code,
                                    const CI_String &p1, const CI_String &p2,
                                    const CI_String &p3, const CI_String &p4,
                                    const CI_String &p5, const CI_String &p6)
{
    CI_Exception_ *e = new CI_ExChained(line, file, code, p1, p2, p3, p4, p5, p6);
    lastInChain()->_next = e;
    return *this;
}

CI_Exception_ &CI_Exception_::chain(const CI_Exception_ &other)
{
    // Copy first: other may be this exception or part of its chain.
    CI_Exception_ *e = new CI_ExChained(other);
    lastInChain()->_next = e;
    return *this;
}

const CI_String &CI_Exception_::getArg(int i) const
{
    CI_PRECONDITION(i >= 1 && i <= 6);
    return _p[i - 1];
}

bool CI_Exception_::isArgSet(int i) const
{
    return i >= 1 && i <= 6 && _set[i - 1];
}

// ---------------------------------------------------------------------------
// Levels

int CI_Exception_::compare(level_t a, level_t b)
{
    const level_t both[2] = {a, b};
    int rank[2];
    for (int i = 0; i < 2; ++i) {
        int code = static_cast<int>(both[i]);
        if (code < 0 || code > 127 || _levelMap[code] == -2) {
            char buf[16];
            snprintf(buf, sizeof buf, "%d", code);
            CI_ExError(CI_ENOTINENUM, CI_String(buf), CI_String("CI_Exception::level_t"))
                .throwThis();
        }
        rank[i] = _levelMap[code];
    }
    return rank[0] < rank[1] ? -1 : rank[0] > rank[1] ? 1 : 0;
}

int CI_Exception_::getSyslogLevel() const
{
    switch (getLevel()) {
    case DEBUG_Level:
        return SI_LOG_DEBUG;
    case ERROR_Level:
        return SI_LOG_ERR;
    case NOTICE_Level:
        return SI_LOG_NOTICE;
    case WARNING_Level:
        return SI_LOG_WARNING;
    case QUIET_Level:
        return -1;
    default:
        return SI_LOG_CRIT;
    }
}

void CI_Exception_::maybeTrace(int syslogLevel) const
{
    dv_err_flags_t flags = errorFlags(_code);
    if (syslogLevel == -1)
        syslogLevel = getSyslogLevel();
    int mask = syslogLevel == -1 ? 0 : 1 << syslogLevel;
    if ((dv_si_main_tracelevel_extern & mask) != 0 || (flags & SI_ERR_FORCE_TRACE) != 0)
        writeTrace();
}

dv_bool_t CI_Exception_::suppressLocation(dv_bool_t suppress)
{
    CI_Locked_ guard(*_mu);
    dv_bool_t old = _suppressLocation;
    _suppressLocation = suppress;
    return old;
}

// ---------------------------------------------------------------------------
// Texts

CI_String CI_Exception_::substitute(const char *text, const CI_String p[6],
                                    const dv_bool_t set[6])
{
    std::string out;
    size_t n = strlen(text);
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c != '&' || i + 1 == n) {
            out += c;
            continue;
        }
        char d = text[++i];
        if (d >= '1' && d <= '6' && set[d - '1']) {
            out += p[d - '1'].data(); // up to its first NUL
        } else if (d == '&') {
            out += '&';
        } else if (d == ' ') {
            out += kNoBreakSpace;
        } else if (d == '!') {
            out += kBreakPermitted;
        } else if (isprint(static_cast<unsigned char>(d))) {
            out += '?';
            out += d;
            out += '?';
        } else {
            out += "?.?";
        }
    }
    return CI_String(out.data(), out.size());
}

CI_String CI_Exception_::substitute(const char *text) const
{
    return substitute(text, _p, _set);
}

void CI_Exception_::fold(unsigned width, CI_String &text)
{
    if (width <= 4)
        width = 6;
    std::string s(text.data(), text.length());
    const size_t none = std::string::npos;
    size_t col = 0;
    size_t brk = none;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            s.replace(i, 1, "\n  . ");
            col = 4;
            brk = none;
            i += 5;
            continue;
        }
        if (c == kBreakPermitted) {
            s.erase(i, 1);
            if (i > 0)
                brk = i - 1;
            continue;
        }
        if (c == '\t') {
            // Becomes blanks, which the next rounds handle as blanks.
            s.replace(i, 1, 8 - col % 8, ' ');
            continue;
        }
        if (c == kNoBreakSpace) {
            s[i] = ' ';
        } else if (c == ' ') {
            brk = i;
        }
        ++col;
        if (col <= width) {
            ++i;
            continue;
        }
        if (brk == none) {
            s.insert(i, 1, ' ');
            brk = i;
            ++i;
            --col;
        }
        // The break goes to the first blank of the run that ends at brk (or
        // just after a break-permitted-here, which marks a non-blank).
        size_t mark = brk + 1;
        while (mark > 0 && s[mark - 1] == ' ')
            --mark;
        size_t end = mark;
        while (end < s.size() && s[end] == ' ')
            ++end;
        s.replace(mark, end - mark, "\n    ");
        // The character after the indent is counted; scanning goes on after it.
        col = 5;
        brk = none;
        i = mark + 6;
    }
    text = CI_String(s.data(), s.size());
}

CI_String CI_Exception_::asStringR(unsigned width, level_t level) const
{
    CI_String rest;
    if (_next != nullptr)
        rest = _next->asStringR(width, level);

    const char *table = nullptr;
    const char *name = nullptr;
    const char *text = nullptr;
    (void)dv_si_get_error_info(_code, &table, &name, &text, nullptr);
    // The table name and some texts live in a per-thread buffer that the
    // next lookup overwrites.
    CI_String tableName(table != nullptr ? table : "");
    CI_String symName(name != nullptr ? name : "");
    CI_String message(text != nullptr ? text : "");

    CI_String s;
    if (_next != nullptr)
        s += kNoBreakSpace;
    s += tableName.isNull() ? CI_String("<SYS>") : tableName;
    s += kHyphen;
    if (_next == nullptr) {
        s += static_cast<char>(level);
        s += kHyphen;
    }
    size_t tl = tableName.length();
    if (symName.length() > tl && strncmp(symName.data(), tableName.data(), tl) == 0 &&
        symName.data()[tl] == '_')
        s += symName(tl + 1);
    else
        s += symName;
    s += kHyphen;
    s += substitute(message.data());

    if (!_suppressLocation && _line != 0) {
        const char *loc = nullptr;
        (void)dv_si_get_error_info(CI_ELOCATION, nullptr, nullptr, &loc, nullptr);
        CI_String locText(loc != nullptr ? loc : "");
        CI_String args[6] = {_file, decimal(_line)};
        const dv_bool_t set[6] = {1, 1, 0, 0, 0, 0};
        s += substitute(locText.data(), args, set);
    }
    fold(width, s);
    return rest + s + '\n';
}

CI_String CI_Exception_::asString(unsigned width) const
{
    return asStringR(width, getLevel());
}

// ---------------------------------------------------------------------------
// Logging and the exception log ring

void CI_Exception_::log(level_t minLevel) const
{
    level_t level = getLevel();
    try {
        if (compare(minLevel, level) == 1)
            level = minLevel;
        if (compare(level, WARNING_Level) < 0 && (errorFlags(_code) & SI_ERR_FORCE_WARN) != 0)
            level = WARNING_Level;
    } catch (const CI_Exception &) {
        // An invalid level: keep what was reached.
    }

    int priority;
    switch (level) {
    case DEBUG_Level:
        priority = SI_LOG_DEBUG;
        break;
    case ERROR_Level:
        priority = SI_LOG_ERR;
        break;
    case NOTICE_Level:
        priority = SI_LOG_NOTICE;
        break;
    case WARNING_Level:
        priority = SI_LOG_WARNING;
        break;
    case QUIET_Level:
        return;
    default:
        priority = SI_LOG_CRIT;
        break;
    }

    char tid[16];
    snprintf(tid, sizeof tid, "%d", static_cast<int>(dv_si_thread_self()));
    CI_String msg("[");
    msg += CI_AbsTime().asString(1, dv_std_time_formats);
    msg += "] t@";
    msg += tid;
    msg += ' ';
    msg += CI_Thread::getSelf()->getName();
    msg += '\n';
    msg += asString(78);

    _exceptionLog->add(msg);
    dv_si_syslog(priority, "%s", msg.data());
}

void CI_Exception_::LogBufferInitialize()
{
    long size = dv_si_option_value("DV_EXCEPTION_LOG_SIZE");
    // A negative size would wrap to an impossible ring.
    if (size <= 0)
        size = 1000;
    CI_CircularLogBuffer_Ptr ring(new CI_CircularLogBuffer(static_cast<unsigned int>(size)), 0);
    _exceptionLog = ring;
}

bool CI_Exception_::getExceptionLogItem(unsigned int &pos, CI_String &item,
                                        unsigned int &missed)
{
    return _exceptionLog->Get(pos, item, missed);
}

void CI_Exception_::dumpExceptionLog()
{
    static const char header[] = "\n---------Exception log-------------\n";
    ssize_t w = write(2, header, sizeof header - 1);
    // No lock: the fatal-signal path must not wait for a thread that may
    // hold it. The position persists, so a second dump shows only new entries.
    static unsigned int pos = 0;
    CI_CircularLogBuffer *ring = _exceptionLog.get();
    if (ring == nullptr)
        return;
    try {
        CI_String item;
        unsigned int missed = 0;
        while (ring->unsafeGet(pos, item, missed)) {
            w = write(2, item.data(), item.length());
            w = write(2, "\n", 1);
        }
    } catch (...) {
        // Called from C code on the way to a crash: nothing may escape.
    }
    (void)w;
}

// ---------------------------------------------------------------------------
// The ring

CI_CircularLogBuffer::CI_CircularLogBuffer(unsigned int size)
    : CI_CircularBuffer<CI_String>(size)
{
}

bool CI_CircularLogBuffer::Get(unsigned int &pos, CI_String &item, unsigned int &missed)
{
    CI_Locked_ guard(static_cast<CI_Mutex const &>(*this));
    return unsafeGet(pos, item, missed);
}

bool CI_CircularLogBuffer::unsafeGet(unsigned int &pos, CI_String &item,
                                     unsigned int &missed)
{
    if (pos == _next) {
        if (_closed)
            CI_ExWarningCI_EOBJCLOSED().throwThis();
        item = CI_String::none;
        return false;
    }
    unsigned int n = _next - pos;
    if (n > _size) {
        missed = n - _size;
        pos = _next - _size;
    } else {
        missed = 0;
    }
    item = _data[pos % _size];
    ++pos;
    return true;
}

CI_CircularLogBuffer_Ptr::CI_CircularLogBuffer_Ptr(CI_CircularLogBuffer *p, int doAttach)
    : CI_LockablePtr_U<CI_CircularLogBuffer>(p, doAttach)
{
}

CI_CircularLogBuffer_Ptr::~CI_CircularLogBuffer_Ptr() {}

CI_CircularLogBuffer_Ptr &CI_CircularLogBuffer_Ptr::operator=(const CI_CircularLogBuffer_Ptr &other)
{
    CI_LockablePtr_U<CI_CircularLogBuffer>::operator=(other);
    return *this;
}

// ---------------------------------------------------------------------------
// Exceptions in flight, CI_Check and the handlers

CI_Exception *CI_analyzeCurrentException_()
{
    try {
        throw;
    } catch (const CI_Exception &e) {
        return e.clone();
    } catch (const std::exception &e) {
        return new CI_ExFatal(CI_ECPPEXCEPTION, CI_String(e.what()));
    } catch (int n) {
        CI_ExFatal *ex = new CI_ExFatal(static_cast<dv_err_t>(n));
        char buf[16];
        snprintf(buf, sizeof buf, "%d", n);
        ex->chain(CI_EINTEXCEPTION, CI_String(buf));
        return ex;
    } catch (...) {
        return new CI_ExFatal(CI_EUNKNOWN);
    }
}

void CI_CheckThrow_(dv_err_t code)
{
    CI_ExFatal(code).throwThis();
}

namespace {
std::atomic<bool> terminateReached{false};
std::atomic<bool> unexpectedReached{false};
} // namespace

void ci_terminate()
{
    if (!terminateReached.exchange(true))
        dv_si_syslog(SI_LOG_CRIT, "Reached terminate handler!\n");
    dv_si_panic_internal(__FILE__, __LINE__);
}

void ci_unexpected()
{
    if (!unexpectedReached.exchange(true))
        dv_si_syslog(SI_LOG_CRIT, "Reached unexpected exception handler!\n");
    dv_si_panic_internal(__FILE__, __LINE__);
}

void CI_InstallHandlers()
{
    std::set_terminate(ci_terminate);
    // C++17 has no unexpected handler; ci_unexpected stays uninstalled.
}
