// CI_TraceRegistry: named trace facilities of the process, each with a
// description and functions that set and read its trace level, so that
// administrative code can list them and set or read a level by name.
// ci_trace writes one formatted trace line to standard error.
//
// Thread-safety: one process-wide mutex serialises every registry
// operation, and the facilities' functions run under it, so they must not
// call the registry. ci_trace takes no lock.
//
// Failures: set/get of an unknown name throw CI_ExError with error 22; a
// facility without the needed function gives error 11. Exceptions of the
// facilities' functions pass through.
#ifndef CI_TRACEREGISTRY_H
#define CI_TRACEREGISTRY_H

#include <iosfwd>

#include "CI_HashTable_U.h"
#include "CI_Mutex.h"
#include "CI_String.h"
#include "CI_Vector_U.h"

class CI_TraceRegistry {
public:
    typedef void (*setf_t)(int level);
    typedef int (*getf_t)();

    // One element of a listing; level -1 for a facility without getf.
    struct facility_t {
        CI_String name;
        CI_String description;
        int level;
    };

    // A name registered already keeps its first entry.
    static void add(CI_String const& name, CI_String const& description, setf_t setf,
                    getf_t getf);
    static void remove(CI_String const& name);
    static void set(CI_String const& name, int level);
    static int get(CI_String const& name);
    // Every facility, in table order.
    static CI_Vector_U<facility_t> enumerate();
    // The listing as a table with a header and a rule line.
    static void dump(std::ostream& os);

    CI_TraceRegistry() = delete;

private:
    struct entry_t {
        entry_t()
            : name(CI_String::none), description(CI_String::none), setf(nullptr), getf(nullptr)
        {
        }
        entry_t(CI_String const& n, CI_String const& d, setf_t s, getf_t g)
            : name(n), description(d), setf(s), getf(g) {}
        CI_String name;
        CI_String description;
        setf_t setf;
        getf_t getf;
    };

    static CI_Mutex _lock;
    static CI_HashTable_U<CI_String, entry_t> _facilities;
};

// One line on standard error: optionally "[time] ", "[t@id (thread name)] "
// and "facility: ", then the formatted text and a newline. The line holds at
// most 126 characters before its newline; the rest is cut off.
void ci_trace(char const* facility, int time, int thread, char const* format, ...)
    __attribute__((format(printf, 4, 5)));

#endif
