// CI_Module: a shared library or program module loaded by base name, and the
// process-wide lists that own them (see CI_Library.h, CI_Program.h).
//
// Module objects are made only by the loading operations and live until
// process exit; nothing unloads a module, so a pointer once returned stays
// valid. Walking a list takes no lock: it must not run while a load of the
// same class may append to it.
#ifndef CI_MODULE_H
#define CI_MODULE_H

#include <stddef.h>

#include "CI_Sequence_U.h"
#include "CI_String.h"

class CI_Module {
public:
    // Owns its modules: the destructor deletes every one.
    class ModuleList : public CI_Sequence_U<CI_Module*> {
    public:
        ModuleList() : CI_Sequence_U<CI_Module*>(16) {}
        ModuleList(ModuleList const&) = delete;
        ModuleList& operator=(ModuleList const&) = delete;
        ~ModuleList() override;
    };

    class ModuleListIterator {
    public:
        explicit ModuleListIterator(ModuleList& list)
            : _mlp(&list), _pos(CI_String::NPOS)
        {
        }
        // Advances and returns the next module; null once past the last.
        CI_Module* operator()();
        // The current module, or null when none is current.
        CI_Module* key() const;

    private:
        ModuleList* _mlp;
        size_t _pos;  // NPOS: before the first element
    };

    virtual ~CI_Module();

    CI_String const& getName() const { return _name; }
    // Same kind of module and same name.
    bool operator==(CI_Module const& other) const;
    bool operator!=(CI_Module const& other) const { return !(*this == other); }

protected:
    explicit CI_Module(CI_String const& name) : _name(name) {}
    CI_Module(CI_Module const&) = default;
    CI_Module& operator=(CI_Module const&) = default;

    CI_String _name;
};

#endif
