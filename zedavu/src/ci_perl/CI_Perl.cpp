// CI_Perl: the interpreter of DV_RUNPERL started without a shell.
#include "CI_Perl.h"

#include "CI_TokenIterator_U.h"

#include <cstdlib>
#include <vector>

namespace {

CI_String runPerl()
{
    const char* v = std::getenv("DV_RUNPERL");
    return v != nullptr ? CI_String(v) : CI_String();
}

// The argument vector: the interpreter's words, "--", the caller's words.
// Its texts live in words.
std::vector<const char*> argumentsOf(const CI_String& command, const CI_String& args,
                                     std::vector<CI_String>& words)
{
    const CI_String blanks(" \t\n");
    CI_String word;
    for (CI_TokenIterator_U it(command, blanks, 0, CI_String::none); it.next(word);)
        words.push_back(word);
    words.push_back(CI_String("--"));
    for (CI_TokenIterator_U it(args, blanks, 0, CI_String::none); it.next(word);)
        words.push_back(word);
    std::vector<const char*> argv;
    for (const CI_String& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

CI_String CI_Perl::cmd = runPerl();

CI_Perl::CI_Perl() : estatus(0), ispiped(0), io()
{
    io.magic = SI_PIPE_MAGIC_CLOSED;
}

CI_Perl::~CI_Perl()
{
    (void)terminate();
}

dv_err_t CI_Perl::system(CI_String args)
{
    if (cmd.isNull())
        return 22;
    std::vector<CI_String> words;
    std::vector<const char*> argv = argumentsOf(cmd, args, words);
    si_pipe_t child = {};
    dv_err_t err = dv_si_command_openv(argv.data(), "rp", dv_si_current_user_extern, &child);
    if (err != 0)
        return err;
    char block[512];
    while (std::fread(block, 1, sizeof block, child.f) > 0) {
    }
    dv_err_t status = 0;
    err = dv_si_command_close(&child, &status);
    estatus = status;
    return err;
}

dv_err_t CI_Perl::pipe(CI_String args)
{
    if (ispiped)
        return 16;
    if (cmd.isNull())
        return 22;
    std::vector<CI_String> words;
    std::vector<const char*> argv = argumentsOf(cmd, args, words);
    dv_err_t err = dv_si_command_openv(argv.data(), "bp", dv_si_current_user_extern, &io);
    if (err == 0)
        ispiped = 1;
    return err;
}

FILE* CI_Perl::toPerl()
{
    return ispiped ? io.fout : nullptr;
}

FILE* CI_Perl::fromPerl()
{
    return ispiped ? io.f : nullptr;
}

dv_err_t CI_Perl::terminate()
{
    if (!ispiped)
        return 0;
    dv_err_t status = 0;
    (void)dv_si_command_close(&io, &status);
    estatus = status;
    ispiped = 0;
    return estatus;
}
