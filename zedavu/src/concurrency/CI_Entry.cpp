// Program entry closures: run a program module's si_main with a private
// copy of its argument vector.
#include "CI_Entry.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "CI_Exception.h"
#include "CI_Program.h"
#include "CI_Thread.h"

namespace {

char const kLocation[] = "zedavu/ci_closure";

[[noreturn]] void noMemory(unsigned line)
{
    CI_ExFatal(line, CI_String(kLocation), ENOMEM).throwThis();
}

} // namespace

CI_Entry::CI_Entry(CI_Program* program, char const* const* argv)
    : CI_Closure1R<char**, void*>(nullptr, nullptr), _count(0)
{
    init(program, nullptr, argv, nullptr);
}

CI_Entry::CI_Entry(CI_Program* program, CI_Sequence_U<CI_String> const& args)
    : CI_Closure1R<char**, void*>(nullptr, nullptr), _count(0)
{
    init(program, nullptr, nullptr, &args);
}

CI_Entry::CI_Entry(CI_String const& name, char const* const* argv)
    : CI_Closure1R<char**, void*>(nullptr, nullptr), _count(0)
{
    init(nullptr, &name, argv, nullptr);
}

CI_Entry::CI_Entry(CI_String const& name, CI_Sequence_U<CI_String> const& args)
    : CI_Closure1R<char**, void*>(nullptr, nullptr), _count(0)
{
    init(nullptr, &name, nullptr, &args);
}

void CI_Entry::init(CI_Program* program, CI_String const* name,
                    char const* const* argv, CI_Sequence_U<CI_String> const* args)
{
    if (name != nullptr ? name->isNull() : program == nullptr)
        throwFromConstructor(CI_ExFatal((unsigned)__LINE__, CI_String(kLocation), EFAULT));
    try {
        if (name != nullptr)
            program = CI_Program::load(*name);
        if (args != nullptr)
            copyArgs(*args);
        else
            copyArgs(argv);
        _fp = program->getEntry();
    } catch (CI_Exception_ const& e) {
        // The destructor does not run for a half-built object.
        freeArgs();
        throwFromConstructor(e);
    }
}

void CI_Entry::copyArgs(char const* const* argv)
{
    size_t n = 0;
    if (argv != nullptr)
        while (argv[n] != nullptr)
            n++;
    _a1 = static_cast<char**>(calloc(n + 1, sizeof(char*)));
    if (_a1 == nullptr)
        noMemory((unsigned)__LINE__);
    for (size_t i = 0; i < n; i++) {
        size_t len = strlen(argv[i]);
        char* s = static_cast<char*>(malloc(len + 1));
        if (s == nullptr)
            noMemory((unsigned)__LINE__);
        memcpy(s, argv[i], len + 1);
        _a1[i] = s;
        _count++;
    }
    _a1[n] = nullptr;
}

void CI_Entry::copyArgs(CI_Sequence_U<CI_String> const& args)
{
    size_t n = args.size();
    _a1 = static_cast<char**>(calloc(n + 1, sizeof(char*)));
    if (_a1 == nullptr)
        noMemory((unsigned)__LINE__);
    for (size_t i = 0; i < n; i++) {
        CI_String const& a = args[i];
        size_t len = a.length();
        char* s = static_cast<char*>(malloc(len + 1));
        if (s == nullptr)
            noMemory((unsigned)__LINE__);
        memcpy(s, a.data(), len);
        s[len] = '\0';
        _a1[i] = s;
        _count++;
    }
    _a1[n] = nullptr;
}

void CI_Entry::freeArgs() noexcept
{
    if (_a1 != nullptr) {
        for (size_t i = 0; i < _count; i++)
            free(_a1[i]);
        free(_a1);
    }
    _a1 = nullptr;
    _count = 0;
}

CI_Entry::~CI_Entry() noexcept(false)
{
    freeArgs();
}

void CI_Entry::apply()
{
    try {
        _result = _fp(_a1);
    } catch (CI_Thread::ExExit const& e) {
        // The program left through CI_Thread::exit: its value is the
        // result, and the thread still has to end normally.
        resultIs(const_cast<void*>(e._ret));
        e.rethrow();
    } catch (...) {
        _ex = captureCurrent_();
    }
    markDone();
}
