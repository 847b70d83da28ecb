// CI_Program: program modules (name + ".po" exporting si_main) loaded once
// per process, with their entry function.
//
// As CI_Library, with its own list and mutex; a failed load chains
// CI_EPRGNOTLOAD. A module without si_main does not load.
#ifndef CI_PROGRAM_H
#define CI_PROGRAM_H

#include "CI_Module.h"
#include "CI_Mutex.h"
#include "CI_String.h"
#include "dv_si_module.h"

class CI_Program : public CI_Module {
public:
    // Owned by the process-wide list; never null.
    static CI_Program* load(CI_String const& name);
    static ModuleListIterator enumerate();

    // The module's si_main.
    si_program_entrypoint_t getEntry() const { return _entry; }

protected:
    CI_Program(CI_String const& name, si_program_entrypoint_t entry)
        : CI_Module(name), _entry(entry)
    {
    }

    si_program_entrypoint_t _entry;

    static ModuleList _program_list;
    static CI_Mutex _program_list_mutex;
};

#endif
