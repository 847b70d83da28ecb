// CI_FlowPipe_U: the physical flow over a named pipe of the platform layer
// (a local stream socket whose file lies in the pipe directory).
//
// An acceptor creates the pipe and hands out a new open flow per client; a
// connector connects when it is opened. The acceptor serves only peers of
// its own user, replaces a stale pipe file only when it is a socket of that
// user, and waits for clients no longer than its deadman.
//
// Thread-safety: as every physical flow.
#ifndef CI_FLOWPIPE_U_H
#define CI_FLOWPIPE_U_H

#include "CI_FlowPhysical_U.h"
#include "dv_si_pipe.h"

class CI_FlowPipe_U : public CI_FlowPhysical_U {
public:
    CI_FlowPipe_U(CI_String const& pipeName, int acceptor);
    // Unopened, same name, marked NOREAD and NOWRITE.
    CI_FlowPipe_U(CI_FlowPipe_U const& other);
    ~CI_FlowPipe_U() override;

    CI_Flow_U* clone() const override;
    size_t read(char* buffer, size_t count) override;
    void write(char const* bytes, size_t count) override;
    dv_bool_t readableNow(CI_Time const& limit) const override;
    CI_String className() const override;
    // The pipe name, with "*" for an acceptor.
    CI_String info(CI_String const& indent) const override;
    CI_FlowPhysical_U* awaitConnection() const override;
    void doOpen() override;
    void doClose() override;

private:
    CI_String _pipeName;
    si_pipe_conn_t _pipe;
    dv_bool_t _pipeInitialized;
};

#endif
