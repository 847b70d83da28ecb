// Libraries and program modules loaded once per process by base name.
#include "CI_Module.h"

#include <errno.h>
#include <stdlib.h>

#include <new>
#include <typeinfo>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Library.h"
#include "CI_Program.h"
#include "dv_si_module.h"

CI_Module::ModuleList CI_Library::_library_list;
CI_Mutex CI_Library::_library_list_mutex;
CI_Module::ModuleList CI_Program::_program_list;
CI_Mutex CI_Program::_program_list_mutex;

namespace {

// The loader's failure as a class-library exception.
[[noreturn]] void throwLoadFailure(dv_err_t rc, char* etext, dv_err_t notLoaded,
                                   CI_String const& name)
{
    CI_ExError e(rc);
    if (etext != nullptr) {
        if (*etext != '\0')
            e.chain(CI_ESYSINFO, CI_String(etext));
        free(etext);
    }
    e.chain(notLoaded, name);
    e.throwThis();
}

CI_Module* findModule(CI_Module::ModuleList& list, CI_String const& name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->getName() == name)
            return list[i];
    }
    return nullptr;
}

// Takes ownership of m: it is deleted when it cannot be added.
void appendModule(CI_Module::ModuleList& list, CI_Module* m)
{
    try {
        list.addhi(m);
    } catch (std::bad_alloc const&) {
        delete m;
        CI_ExFatal(ENOMEM).throwThis();
    } catch (...) {
        delete m;
        throw;
    }
}

} // namespace

CI_Module::ModuleList::~ModuleList()
{
    for (size_t i = 0; i < size(); ++i)
        delete (*this)[i];
}

CI_Module* CI_Module::ModuleListIterator::operator()()
{
    size_t n = _mlp->size();
    if (_pos == CI_String::NPOS)
        _pos = 0;
    else if (_pos < n)
        ++_pos;
    return _pos < n ? (*_mlp)[_pos] : nullptr;
}

CI_Module* CI_Module::ModuleListIterator::key() const
{
    return _pos < _mlp->size() ? (*_mlp)[_pos] : nullptr;
}

CI_Module::~CI_Module() {}

bool CI_Module::operator==(CI_Module const& other) const
{
    return typeid(*this) == typeid(other) && _name == other._name;
}

CI_Library* CI_Library::load(CI_String const& name)
{
    CI_Locked_ lock(_library_list_mutex);
    if (CI_Module* m = findModule(_library_list, name))
        return static_cast<CI_Library*>(m);

    char* etext = nullptr;
    dv_err_t rc = dv_si_library_load(name.data(), &etext);
    if (rc != 0)
        throwLoadFailure(rc, etext, CI_ELIBNOTLOAD, name);
    free(etext);

    CI_Library* lib = new (std::nothrow) CI_Library(name);
    if (lib == nullptr)
        CI_ExFatal(ENOMEM).throwThis();
    appendModule(_library_list, lib);
    return lib;
}

CI_Module::ModuleListIterator CI_Library::enumerate()
{
    return ModuleListIterator(_library_list);
}

CI_Program* CI_Program::load(CI_String const& name)
{
    CI_Locked_ lock(_program_list_mutex);
    if (CI_Module* m = findModule(_program_list, name))
        return static_cast<CI_Program*>(m);

    char* etext = nullptr;
    si_program_entrypoint_t entry = nullptr;
    dv_err_t rc = dv_si_program_load(name.data(), &etext, &entry);
    if (rc != 0)
        throwLoadFailure(rc, etext, CI_EPRGNOTLOAD, name);
    free(etext);

    CI_Program* prog = new (std::nothrow) CI_Program(name, entry);
    if (prog == nullptr)
        CI_ExFatal(ENOMEM).throwThis();
    appendModule(_program_list, prog);
    return prog;
}

CI_Module::ModuleListIterator CI_Program::enumerate()
{
    return ModuleListIterator(_program_list);
}
