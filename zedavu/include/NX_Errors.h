// Error numbers of the network layer (facility NX, base 235520).
//
// Every unit that includes this header holds a static registrar for the NX
// table, after those of the platform and the class library; a process-wide
// flag keeps registration to once per process, also across libraries.
// Registration runs at load time on the loading thread.
#ifndef NX_ERRORS_H
#define NX_ERRORS_H

#include "CI_Errors.h"

#define NX_ERRBASE ((dv_err_t)235520)
#define NX_ERRCOUNT 40u

constexpr dv_err_t NX_EGENERIC                 = NX_ERRBASE + 0;
constexpr dv_err_t NX_EASSERTFAIL              = NX_ERRBASE + 1;
constexpr dv_err_t NX_EPRECONDFAIL             = NX_ERRBASE + 2;
constexpr dv_err_t NX_EPOSTCONDFAIL            = NX_ERRBASE + 3;
constexpr dv_err_t NX_ELOCATION                = NX_ERRBASE + 4;
constexpr dv_err_t NX_BAD_IPV4_ADDRESS         = NX_ERRBASE + 5;
constexpr dv_err_t NX_BAD_IPV4_NODENAME        = NX_ERRBASE + 6;
constexpr dv_err_t NX_BAD_IPV6_ADDRESS         = NX_ERRBASE + 7;
constexpr dv_err_t NX_BAD_IPV6_NODENAME        = NX_ERRBASE + 8;
constexpr dv_err_t NX_BAD_ADDRESS_FAMILY       = NX_ERRBASE + 9;
constexpr dv_err_t NX_WRONG_ADDRESS_FAMILY     = NX_ERRBASE + 10;
constexpr dv_err_t NX_UNKNOWN_PTON_ERROR       = NX_ERRBASE + 11;
constexpr dv_err_t NX_UNKNOWN_NTOP_ERROR       = NX_ERRBASE + 12;
constexpr dv_err_t NX_ADDRESS_BUFFER_TOO_SMALL = NX_ERRBASE + 13;
constexpr dv_err_t NX_IPV4_BAD_PREFIX          = NX_ERRBASE + 14;
constexpr dv_err_t NX_IPV6_BAD_PREFIX          = NX_ERRBASE + 15;
constexpr dv_err_t NX_BAD_PREFIX               = NX_ERRBASE + 16;
constexpr dv_err_t NX_IPV6_NOT_SUPPORTED       = NX_ERRBASE + 17;
constexpr dv_err_t NX_IPV6_NOT_ENABLED         = NX_ERRBASE + 18;
constexpr dv_err_t NX_TMVE                     = NX_ERRBASE + 19;
constexpr dv_err_t NX_NULLADDR                 = NX_ERRBASE + 20;
constexpr dv_err_t NX_BADIFADDR                = NX_ERRBASE + 21;
constexpr dv_err_t NX_BADSOCKADDRSTRING        = NX_ERRBASE + 22;
constexpr dv_err_t NX_BADHOSTADDRSTRING        = NX_ERRBASE + 23;
constexpr dv_err_t NX_EUNBOUNDITER             = NX_ERRBASE + 24;
constexpr dv_err_t NX_SOCK                     = NX_ERRBASE + 25;
constexpr dv_err_t NX_SOCKNAME                 = NX_ERRBASE + 26;
constexpr dv_err_t NX_BIND                     = NX_ERRBASE + 27;
constexpr dv_err_t NX_GETSOCKOPT               = NX_ERRBASE + 28;
constexpr dv_err_t NX_SETSOCKOPT               = NX_ERRBASE + 29;
constexpr dv_err_t NX_SENDTO                   = NX_ERRBASE + 30;
constexpr dv_err_t NX_RECVFROM                 = NX_ERRBASE + 31;
constexpr dv_err_t NX_SELECT                   = NX_ERRBASE + 32;
constexpr dv_err_t NX_BADOPT                   = NX_ERRBASE + 33;
constexpr dv_err_t NX_DUP                      = NX_ERRBASE + 34;
constexpr dv_err_t NX_DUALSOCK                 = NX_ERRBASE + 35;
constexpr dv_err_t NX_DUALSEL                  = NX_ERRBASE + 36;
constexpr dv_err_t NX_HEXLEN                   = NX_ERRBASE + 37;
constexpr dv_err_t NX_BADHEX                   = NX_ERRBASE + 38;
constexpr dv_err_t NX_TTL                      = NX_ERRBASE + 39;

DV_EXTERN_C_BEGIN

// Registers the NX table; a failure is written to the system log.
dv_err_t _dv_NX_error_table_init(void);
// Set once the NX registrar has run in this process.
extern int _dv_NX_error_table_initializer_done;

DV_EXTERN_C_END

// A library may be loaded on any thread, so the flag is tested and set in
// one atomic step.
class NX_error_table_initializer {
public:
    NX_error_table_initializer()
    {
        if (__atomic_exchange_n(&_dv_NX_error_table_initializer_done, 1, __ATOMIC_ACQ_REL) == 0)
            (void)_dv_NX_error_table_init();
    }
};

static NX_error_table_initializer NX_error_table_initializer_instance;

#endif // NX_ERRORS_H
