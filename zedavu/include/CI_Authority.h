// CI_Authority: the process's gateway to its two authority programs, the
// identify authority (credentials for a client) and the authenticate
// authority (checks credentials for a server), reached over pipes.
//
// For now the authority is set up only from descriptor pairs handed over by
// a service that started the process: serviceStart creates the standard
// authority once and gives it the descriptors and labels of both sides.
// Thread-safety: creation is done once under a once-control; Initialize
// holds the authority's own lock. Nothing closes the streams: they live as
// long as the process.
#ifndef CI_AUTHORITY_H
#define CI_AUTHORITY_H

#include <cstddef>

#include "CI_Lockable.h"
#include "CI_String.h"
#include "dv_si_command.h"

class CI_Authority : public CI_Lockable {
public:
    // One authority program: its two streams and a name for messages.
    struct OneAuth {
        si_pipe_t pipe;
        CI_String progname;
        OneAuth();
    };

    // The standard authority, created on the first call and then set up from
    // the descriptors (-1 for a side not given). Throws a copy of the fatal
    // exception recorded when creating it failed.
    static CI_Authority* std(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                             char* aprog);
    // std with these arguments; always 0.
    static long serviceStart(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out,
                             char* aprog);

    // Once per authority: opens a read stream on each input descriptor and a
    // write stream on each output descriptor. A side given as -1 takes the
    // other side's descriptors; CI_ExError 22 when neither side is given.
    void Initialize(int ifd_in, int ifd_out, char* iprog, int ofd_in, int ofd_out, char* aprog);

    OneAuth const& identify() const { return identAuth; }
    OneAuth const& authenticate() const { return validateAuth; }
    dv_bool_t isInitialized() const { return inited; }
    dv_bool_t logsSuccessAsError() const { return okLogLevel; }

protected:
    CI_Authority();
    ~CI_Authority() noexcept(false) override;

private:
    static void makeStd();

    OneAuth identAuth;
    OneAuth validateAuth;
    CI_String separator;
    dv_bool_t okLogLevel;
    [[maybe_unused]] size_t pipesize;
    dv_bool_t inited;
};

#endif
