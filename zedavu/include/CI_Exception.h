// Exceptions of the class library.
//
// An exception carries an error number of the platform's error tables, up
// to six text arguments for the "&1".."&6" of its message, optionally the
// source location where it was raised, and a chain of further exceptions
// that add context. Its class gives its level; the levels form one line of
// inheritance (Fatal > Error > Warning > Notice > Debug > Quiet), so that a
// handler for a level also catches every milder one.
//
// Exceptions are plain values: they own their chains, copies never share
// chain elements, and one object is used by one thread at a time. The
// process-wide exception log ring has its own lock.
#ifndef CI_EXCEPTION_H
#define CI_EXCEPTION_H

#include "dv_si_types.h"
#include "CI_Errors.h"
#include "CI_String.h"

class CI_Mutex;
class CI_CircularLogBuffer_Ptr;
class CI_Exception;

class CI_Exception_ {
public:
    // Values are the levels' letters.
    enum level_t : int32_t {
        QUIET_Level = 81,   // Q
        DEBUG_Level = 68,   // D
        NOTICE_Level = 78,  // N
        WARNING_Level = 87, // W
        ERROR_Level = 69,   // E
        FATAL_Level = 70,   // F
        PRIVATE_Level = 80, // P
        CHAINED_Level = 45, // -
        UNKNOWN_Level = 63  // ?
    };

    // Appends a context element at the end of the chain; returns *this.
    virtual CI_Exception_ &chain(dv_err_t code,
                                 const CI_String &p1 = CI_String::none,
                                 const CI_String &p2 = CI_String::none,
                                 const CI_String &p3 = CI_String::none,
                                 const CI_String &p4 = CI_String::none,
                                 const CI_String &p5 = CI_String::none,
                                 const CI_String &p6 = CI_String::none);
    virtual CI_Exception_ &chain(unsigned line, const CI_String &file, dv_err_t code,
                                 const CI_String &p1 = CI_String::none,
                                 const CI_String &p2 = CI_String::none,
                                 const CI_String &p3 = CI_String::none,
                                 const CI_String &p4 = CI_String::none,
                                 const CI_String &p5 = CI_String::none,
                                 const CI_String &p6 = CI_String::none);
    virtual CI_Exception_ &chain(const CI_Exception_ &e);
    virtual level_t getLevel() const = 0;
    [[noreturn]] virtual void throwThis() const = 0;
    // Writes to the exception log ring and the system log, at least at minLevel.
    virtual void log(level_t minLevel = QUIET_Level) const;
    // Text of the exception and its chain, each line folded to width.
    virtual CI_String asString(unsigned width = 78) const;
    virtual ~CI_Exception_();
    virtual CI_Exception_ *clone() const = 0;
    [[noreturn]] virtual void rethrow() const = 0;

    // -1, 0 or 1 by rank; throws CI_ExError CI_ENOTINENUM for a code that is
    // no level.
    static int compare(level_t a, level_t b);
    int getSyslogLevel() const;
    dv_err_t getCode() const { return _code; }
    operator dv_err_t() const { return _code; }
    unsigned getLine() const { return _line; }
    const CI_String &getFile() const { return _file; }
    // Argument i (1..6), and whether it was given.
    const CI_String &getArg(int i) const;
    bool isArgSet(int i) const;
    const CI_Exception_ *getNext() const { return _next; }

    // Drops the location part of every text; returns the old setting.
    static dv_bool_t suppressLocation(dv_bool_t suppress);

    // Fills "&1".."&6" of text from p (set[i] says whether p[i] was given).
    static CI_String substitute(const char *text, const CI_String p[6],
                                const dv_bool_t set[6]);
    CI_String substitute(const char *text) const;
    // Breaks text in place into lines of at most width columns.
    static void fold(unsigned width, CI_String &text);
    CI_String asStringR(unsigned width, level_t level) const;

    void copyData(dv_err_t code, const CI_String &p1, const CI_String &p2,
                  const CI_String &p3, const CI_String &p4, const CI_String &p5,
                  const CI_String &p6);
    static void deepCopy(CI_Exception_ &dst, const CI_Exception_ &src);
    // Writes a stack trace when the trace mask has the bit of syslogLevel
    // (-1: this exception's own) or the error's flags force one.
    void maybeTrace(int syslogLevel) const;

    // Writes the ring to standard error without its lock (fatal-signal path).
    static void dumpExceptionLog();
    // Reads the ring under its lock from pos; false when nothing is new.
    static bool getExceptionLogItem(unsigned int &pos, CI_String &item,
                                    unsigned int &missed);
    static void LogBufferInitialize();

protected:
    CI_Exception_();
    CI_Exception_(unsigned line, const CI_String &file, dv_err_t code,
                  const CI_String &p1, const CI_String &p2, const CI_String &p3,
                  const CI_String &p4, const CI_String &p5, const CI_String &p6);
    CI_Exception_(const CI_Exception_ &other);
    CI_Exception_ &operator=(const CI_Exception_ &other);

    dv_err_t _code;
    CI_String _p[6];
    dv_bool_t _set[6];
    CI_Exception_ *_next;
    unsigned _line;
    CI_String _file;

    static dv_bool_t _suppressLocation;
    static CI_Mutex *_mu;
    static CI_CircularLogBuffer_Ptr _exceptionLog;
    static const int _levelMap[128];

private:
    CI_Exception_ *lastInChain();
};

// Declares the constructors every exception class has.
#define CI_EXCEPTION_CTORS_(CLASS, BASE)                                         \
    CLASS() : BASE() {}                                                          \
    CLASS(dv_err_t code, const CI_String &p1 = CI_String::none,                  \
          const CI_String &p2 = CI_String::none,                                 \
          const CI_String &p3 = CI_String::none,                                 \
          const CI_String &p4 = CI_String::none,                                 \
          const CI_String &p5 = CI_String::none,                                 \
          const CI_String &p6 = CI_String::none)                                 \
        : BASE(0u, CI_String::none, code, p1, p2, p3, p4, p5, p6) {}             \
    CLASS(unsigned line, const CI_String &file, dv_err_t code,                   \
          const CI_String &p1 = CI_String::none,                                 \
          const CI_String &p2 = CI_String::none,                                 \
          const CI_String &p3 = CI_String::none,                                 \
          const CI_String &p4 = CI_String::none,                                 \
          const CI_String &p5 = CI_String::none,                                 \
          const CI_String &p6 = CI_String::none)                                 \
        : BASE(line, file, code, p1, p2, p3, p4, p5, p6) {}                      \
    CLASS(const CLASS &other) : BASE(other) {}                                   \
    CLASS &operator=(const CLASS &other)                                         \
    {                                                                            \
        BASE::operator=(other);                                                  \
        return *this;                                                            \
    }

// Level "?": the common base of the level classes. Its throwThis is a
// programming error and ends the process; its rethrow does throw.
class CI_Exception : public CI_Exception_ {
public:
    CI_Exception() : CI_Exception_() {}
    CI_Exception(dv_err_t code, const CI_String &p1 = CI_String::none,
                 const CI_String &p2 = CI_String::none,
                 const CI_String &p3 = CI_String::none,
                 const CI_String &p4 = CI_String::none,
                 const CI_String &p5 = CI_String::none,
                 const CI_String &p6 = CI_String::none)
        : CI_Exception_(0u, CI_String::none, code, p1, p2, p3, p4, p5, p6) {}
    CI_Exception(unsigned line, const CI_String &file, dv_err_t code,
                 const CI_String &p1 = CI_String::none,
                 const CI_String &p2 = CI_String::none,
                 const CI_String &p3 = CI_String::none,
                 const CI_String &p4 = CI_String::none,
                 const CI_String &p5 = CI_String::none,
                 const CI_String &p6 = CI_String::none)
        : CI_Exception_(line, file, code, p1, p2, p3, p4, p5, p6) {}
    CI_Exception(const CI_Exception &other) : CI_Exception_(other) {}
    CI_Exception &operator=(const CI_Exception &other)
    {
        CI_Exception_::operator=(other);
        return *this;
    }

    level_t getLevel() const override;
    [[noreturn]] void throwThis() const override;
    CI_Exception *clone() const override;
    [[noreturn]] void rethrow() const override;
};

// Defines a level class: its constructors, the conversion from any exception
// (turning it into this level) and the four level operations.
#define CI_EXCEPTION_LEVEL_CLASS_(CLASS, BASE)                                   \
    class CLASS : public BASE {                                                  \
    public:                                                                      \
        CI_EXCEPTION_CTORS_(CLASS, BASE)                                         \
        CLASS(const CI_Exception &other);                                        \
        level_t getLevel() const override;                                       \
        [[noreturn]] void throwThis() const override;                            \
        CLASS *clone() const override;                                           \
        [[noreturn]] void rethrow() const override;                              \
    };

CI_EXCEPTION_LEVEL_CLASS_(CI_ExFatal, CI_Exception)
CI_EXCEPTION_LEVEL_CLASS_(CI_ExError, CI_ExFatal)
CI_EXCEPTION_LEVEL_CLASS_(CI_ExWarning, CI_ExError)
CI_EXCEPTION_LEVEL_CLASS_(CI_ExNotice, CI_ExWarning)
CI_EXCEPTION_LEVEL_CLASS_(CI_ExDebug, CI_ExNotice)
CI_EXCEPTION_LEVEL_CLASS_(CI_ExQuiet, CI_ExDebug)

// Level "-": the elements kept in a chain. Throws without tracing.
class CI_ExChained : public CI_Exception {
public:
    CI_ExChained(unsigned line, const CI_String &file, dv_err_t code,
                 const CI_String &p1 = CI_String::none,
                 const CI_String &p2 = CI_String::none,
                 const CI_String &p3 = CI_String::none,
                 const CI_String &p4 = CI_String::none,
                 const CI_String &p5 = CI_String::none,
                 const CI_String &p6 = CI_String::none)
        : CI_Exception(line, file, code, p1, p2, p3, p4, p5, p6) {}
    CI_ExChained(const CI_ExChained &other) : CI_Exception(other) {}
    CI_ExChained(const CI_Exception_ &other);
    CI_ExChained &operator=(const CI_ExChained &other)
    {
        CI_Exception::operator=(other);
        return *this;
    }

    level_t getLevel() const override;
    [[noreturn]] void throwThis() const override;
    CI_ExChained *clone() const override;
};

// Defines LEVEL##CODE, the class of one error at one level: it fixes the
// error number and throws with the level's tracing.
#define CI_EXCEPTION_ERROR_CLASS(LEVEL, CODE)                                    \
    class LEVEL##CODE : public LEVEL {                                           \
    public:                                                                      \
        LEVEL##CODE() : LEVEL(0u, CI_String::none, CODE) {}                      \
        LEVEL##CODE(unsigned line, const CI_String &file)                        \
            : LEVEL(line, file, CODE) {}                                         \
        LEVEL##CODE(const LEVEL##CODE &other) : LEVEL(other) {}                  \
        LEVEL##CODE(const CI_Exception &other) : LEVEL(other) {}                 \
        LEVEL##CODE &operator=(const LEVEL##CODE &other)                         \
        {                                                                        \
            LEVEL::operator=(other);                                             \
            return *this;                                                        \
        }                                                                        \
        [[noreturn]] void throwThis() const override                             \
        {                                                                        \
            maybeTrace(-1);                                                      \
            throw LEVEL##CODE(*this);                                            \
        }                                                                        \
        LEVEL##CODE *clone() const override { return new LEVEL##CODE(*this); }   \
        [[noreturn]] void rethrow() const override { throw LEVEL##CODE(*this); } \
    };

// The per-error classes that several parts of the library throw.
CI_EXCEPTION_ERROR_CLASS(CI_ExWarning, CI_EOBJCLOSED)
CI_EXCEPTION_ERROR_CLASS(CI_ExWarning, CI_EQUECLOSED)
CI_EXCEPTION_ERROR_CLASS(CI_ExError, CI_ENOTSUP)
CI_EXCEPTION_ERROR_CLASS(CI_ExError, CI_EPROTO)
CI_EXCEPTION_ERROR_CLASS(CI_ExError, CI_EFLOWCLOSED)
CI_EXCEPTION_ERROR_CLASS(CI_ExError, CI_EDEADMAN)

// A new CI_Exception for the exception in flight (call inside a catch
// block); the caller deletes it.
CI_Exception *CI_analyzeCurrentException_();

// Throws CI_ExFatal with code; the out-of-line half of CI_Check.
[[noreturn]] void CI_CheckThrow_(dv_err_t code);

// A non-zero platform error number becomes a thrown CI_ExFatal.
inline void CI_Check(dv_err_t code)
{
    if (code != 0)
        CI_CheckThrow_(code);
}

// Terminate and unexpected handlers; every class-library thread installs
// them with CI_InstallHandlers.
[[noreturn]] void ci_terminate();
[[noreturn]] void ci_unexpected();
// Installs ci_terminate. C++17 has no unexpected handler: ci_unexpected is
// never installed.
void CI_InstallHandlers();

// Source location of the caller, as the (line, file) constructor arguments.
#define CI_LOCATION (unsigned)__LINE__, CI_String(__FILE__)

// Throws a fatal exception with the failed condition's text and the source
// location when cond is false.
#define CI_PRECONDITION(cond)                                                    \
    do {                                                                         \
        if (!(cond))                                                             \
            CI_ExFatal((unsigned)__LINE__, CI_String(__FILE__), CI_EPRECONDFAIL, \
                       CI_String(#cond)).throwThis();                            \
    } while (0)
#define CI_POSTCONDITION(cond)                                                   \
    do {                                                                         \
        if (!(cond))                                                             \
            CI_ExFatal((unsigned)__LINE__, CI_String(__FILE__), CI_EPOSTCONDFAIL,\
                       CI_String(#cond)).throwThis();                            \
    } while (0)
#define CI_ASSERT(cond)                                                          \
    do {                                                                         \
        if (!(cond))                                                             \
            CI_ExFatal((unsigned)__LINE__, CI_String(__FILE__), CI_EASSERTFAIL,  \
                       CI_String(#cond)).throwThis();                            \
    } while (0)

#endif // CI_EXCEPTION_H
