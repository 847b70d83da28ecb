// CI_Library: shared libraries ("lib" + name + ".so") loaded once per process.
//
// load returns the object of the first successful load of a name (exact
// comparison); loads are serialised by the list's mutex, held during the
// platform load itself. A failed load throws CI_ExError with the platform's
// error number, CI_ESYSINFO (the loader's text, when any) and CI_ELIBNOTLOAD
// chained, and leaves the list unchanged.
#ifndef CI_LIBRARY_H
#define CI_LIBRARY_H

#include "CI_Module.h"
#include "CI_Mutex.h"
#include "CI_String.h"

class CI_Library : public CI_Module {
public:
    // Owned by the process-wide list; never null.
    static CI_Library* load(CI_String const& name);
    static ModuleListIterator enumerate();

protected:
    explicit CI_Library(CI_String const& name) : CI_Module(name) {}

    static ModuleList _library_list;
    static CI_Mutex _library_list_mutex;
};

#endif
