// CI_Entry: a result closure that runs a program module's entry point with
// its own copy of an argument vector; result gives the entry's return value.
//
// Run on a CI_Thread it runs a loaded program as a thread of this process.
// A program that leaves through CI_Thread::exit gives the exit value as the
// result and its thread ends normally. The argument copy lives as long as
// the closure. Construction refuses a null program or empty name (EFAULT),
// passes on the loader's exception and raises ENOMEM when copying fails.
#ifndef CI_ENTRY_H
#define CI_ENTRY_H

#include <cstddef>

#include "CI_Closure.h"
#include "CI_Sequence_U.h"
#include "CI_String.h"

class CI_Program;

class CI_Entry : public CI_Closure1R<char**, void*> {
public:
    // argv: null-terminated.
    CI_Entry(CI_Program* program, char const* const* argv);
    CI_Entry(CI_Program* program, CI_Sequence_U<CI_String> const& args);
    // Loads the program module by name.
    CI_Entry(CI_String const& name, char const* const* argv);
    CI_Entry(CI_String const& name, CI_Sequence_U<CI_String> const& args);

    void apply() override;

protected:
    ~CI_Entry() noexcept(false) override;

private:
    void init(CI_Program* program, CI_String const* name, char const* const* argv,
              CI_Sequence_U<CI_String> const* args);
    void copyArgs(char const* const* argv);
    void copyArgs(CI_Sequence_U<CI_String> const& args);
    void freeArgs() noexcept;

    size_t _count;
};

#endif
