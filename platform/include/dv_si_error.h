/*
 * Error numbers of the portability layer and of every library built on it.
 *
 * A dv_err_t is 0 for success. Bits 8..31 name a facility (base 0 is the
 * operating system: numbers 1..255 are errno values), bits 0..7 index the
 * facility's message table. Libraries register their tables once at load
 * time; the registry keeps pointers to the caller's arrays, which must live
 * as long as the process.
 *
 * Thread-safety: registration and lookups are serialised by the error lock.
 * Texts returned from lookups either point into a registered table or into a
 * per-thread buffer that the same thread's next lookup overwrites.
 */
#ifndef DV_SI_ERROR_H
#define DV_SI_ERROR_H

#include "dv_si_types.h"

/* Layout of an error number. Treat the number as a bit pattern: bases of
 * four-letter facilities can be negative. */
#define DV_ERR_INDEX(e)       ((unsigned)((uint32_t)(e) & 0xFFu))
#define DV_ERR_BASE(e)        ((dv_err_t)((uint32_t)(e) & 0xFFFFFF00u))
#define DV_ERR_MAKE(base, i)  ((dv_err_t)((uint32_t)(base) + ((uint32_t)(i) & 0xFFu)))
#define DV_ERR_TABLE_MAX      256

/* One facility character in 6 bits: A-Z 1..26, a-z 27..52, 0-9 53..62, _ 63. */
#define DV_ERR_CHARCODE(c) \
    ((c) >= 'A' && (c) <= 'Z' ? (c) - 'A' + 1 : \
     (c) >= 'a' && (c) <= 'z' ? (c) - 'a' + 27 : \
     (c) >= '0' && (c) <= '9' ? (c) - '0' + 53 : 63)
/* Base of a facility from its characters, right-aligned (pass 0 for unused
 * leading positions): DV_ERR_FACILITY(0, 'D', 'N', 'S') == 0x00439300. */
#define DV_ERR_CODE_OR0(c) ((c) ? (uint32_t)DV_ERR_CHARCODE(c) : 0u)
#define DV_ERR_FACILITY(c1, c2, c3, c4) \
    ((dv_err_t)((DV_ERR_CODE_OR0(c1) << 26) | (DV_ERR_CODE_OR0(c2) << 20) | \
                (DV_ERR_CODE_OR0(c3) << 14) | (DV_ERR_CODE_OR0(c4) << 8)))

/* Per-error flags; the layer stores them, the class library acts on them. */
typedef uint32_t dv_err_flags_t;
#define SI_ERR_FORCE_WARN    1u
#define SI_ERR_FORCE_TRACE   2u
#define SI_ERR_SPECIAL_TRACE 4u

/* Size of the facility-name buffer of dv_si_error_table_name. */
#define DV_ERR_TABLE_NAME_LEN 5

/* RTLD */
#define DV_ERRBASE_RTLD ((dv_err_t)0x49430400)
#define SI_EBADPATH     ((dv_err_t)0x49430400)
#define SI_ENOEXTENSION ((dv_err_t)0x49430401)
#define SI_ENOTPROG     ((dv_err_t)0x49430402)
#define SI_ELOADERR     ((dv_err_t)0x49430403)
#define SI_EUNLOADERR   ((dv_err_t)0x49430404)

/* DNS */
#define DV_ERRBASE_DNS ((dv_err_t)0x00439300)
#define SI_EADDRFORMAT        ((dv_err_t)0x00439300)
#define SI_EHOST_NOT_FOUND    ((dv_err_t)0x00439301)
#define SI_ETRY_AGAIN         ((dv_err_t)0x00439302)
#define SI_ENO_RECOVERY       ((dv_err_t)0x00439303)
#define SI_ENO_ADDRESS        ((dv_err_t)0x00439304)
#define SI_EUNKNOWN_CODE      ((dv_err_t)0x00439305)
#define SI_DNS_INTERNAL       ((dv_err_t)0x00439306)
#define SI_EAFNOSUPPORT       ((dv_err_t)0x00439307)
#define SI_WSANOTINITIALISED  ((dv_err_t)0x00439308)
#define SI_WSAENETDOWN        ((dv_err_t)0x00439309)
#define SI_WSAEINPROGRESS     ((dv_err_t)0x0043930A)
#define SI_WSAEINTR           ((dv_err_t)0x0043930B)
#define SI_WSASYSNOTREADY     ((dv_err_t)0x0043930C)
#define SI_WSAVERNOTSUPPORTED ((dv_err_t)0x0043930D)
#define SI_WSAEPROCLIM        ((dv_err_t)0x0043930E)
#define SI_DNS_WSAEFAULT      ((dv_err_t)0x0043930F)
#define SI_ADDRUNACCEPTABLE   ((dv_err_t)0x00439310)
#define SI_ECANTRESNOMEM      ((dv_err_t)0x00439311)
#define SI_EAI_AGAIN          ((dv_err_t)0x00439312)
#define SI_EAI_BADFLAGS       ((dv_err_t)0x00439313)
#define SI_EAI_FAIL           ((dv_err_t)0x00439314)
#define SI_EAI_FAMILY         ((dv_err_t)0x00439315)
#define SI_EAI_MEMORY         ((dv_err_t)0x00439316)
#define SI_EAI_NONAME         ((dv_err_t)0x00439317)
#define SI_EAI_OVERFLOW       ((dv_err_t)0x00439318)
#define SI_EAI_SERVICE        ((dv_err_t)0x00439319)
#define SI_EAI_SOCKTYPE       ((dv_err_t)0x0043931A)
#define SI_EAI_SYSTEM         ((dv_err_t)0x0043931B)

/* PIPE */
#define DV_ERRBASE_PIPE ((dv_err_t)0x40940500)
#define PIPE_ENOENVPIPEDIR       ((dv_err_t)0x40940500)
#define PIPE_EPIPETOOLONG        ((dv_err_t)0x40940501)
#define PIPE_EPIPEBADDIR         ((dv_err_t)0x40940502)
#define PIPE_EBROKEN_PIPE        ((dv_err_t)0x40940503)
#define PIPE_EBAD_PIPE           ((dv_err_t)0x40940504)
#define PIPE_EPIPE_BUSY          ((dv_err_t)0x40940505)
#define PIPE_ENO_DATA            ((dv_err_t)0x40940506)
#define PIPE_EPIPE_NOT_CONNECTED ((dv_err_t)0x40940507)
#define PIPE_EPIPE_LISTENING     ((dv_err_t)0x40940508)

/* MISC */
#define DV_ERRBASE_MISC ((dv_err_t)0x3494C300)
#define MISC_ENOVERSION           ((dv_err_t)0x3494C300)
#define MISC_ENOTRACEBACK         ((dv_err_t)0x3494C301)
#define MISC_ETZTOOLONG           ((dv_err_t)0x3494C302)
#define MISC_ENOMEM               ((dv_err_t)0x3494C303)
#define MISC_ENOMEM_SZ            ((dv_err_t)0x3494C304)
#define MISC_ENOERRNUMBER         ((dv_err_t)0x3494C305)
#define MISC_TEST_                ((dv_err_t)0x3494C306)
#define MISC_AYB                  ((dv_err_t)0x3494C307)
#define THREAD_EDEFAULTBIGGER     ((dv_err_t)0x3494C308)
#define THREAD_ENOSETSTACKSIZE    ((dv_err_t)0x3494C309)
#define THREAD_ELOCKHELD          ((dv_err_t)0x3494C30A)
#define THREAD_ELOCKTBLFULL       ((dv_err_t)0x3494C30B)
#define AUTX_ENOTAUTHENTICATED    ((dv_err_t)0x3494C30C)
#define AUTX_ENOVALIDID           ((dv_err_t)0x3494C30D)
#define AUTX_ENOTTTY              ((dv_err_t)0x3494C30E)
#define MISC_WIN32_EVENTLOG_ERROR ((dv_err_t)0x3494C30F)
#define MISC_ENOTKILLED           ((dv_err_t)0x3494C310)
#define MISC_EBADDV_FORCE_VAR     ((dv_err_t)0x3494C311)
#define MISC_EOF                  ((dv_err_t)0x3494C312)
#define MISC_EFIXED_DRIVE         ((dv_err_t)0x3494C313)
#define MISC_ETRUNCATED           ((dv_err_t)0x3494C314)
#define MISC_ENOLOADZEDAVU        ((dv_err_t)0x3494C315)
#define MISC_NORMAL               ((dv_err_t)0x3494C316)

/* JVMI */
#define DV_ERRBASE_JVMI ((dv_err_t)0x29634900)
#define JVMI_ENOCREATE   ((dv_err_t)0x29634900)
#define JVMI_ECREATE     ((dv_err_t)0x29634901)
#define JVMI_ECLASSNFND  ((dv_err_t)0x29634902)
#define JVMI_EMETHODNFND ((dv_err_t)0x29634903)
#define JVMI_EXCEPTION   ((dv_err_t)0x29634904)

/* SGNL */
#define DV_ERRBASE_SGNL ((dv_err_t)0x4C738C00)
#define SGNL_ESIG0      ((dv_err_t)0x4C738C00)
#define SGNL_ESIGHUP    ((dv_err_t)0x4C738C01)
#define SGNL_ESIGINT    ((dv_err_t)0x4C738C02)
#define SGNL_ESIGQUIT   ((dv_err_t)0x4C738C03)
#define SGNL_ESIGILL    ((dv_err_t)0x4C738C04)
#define SGNL_ESIGTRAP   ((dv_err_t)0x4C738C05)
#define SGNL_ESIGABRT   ((dv_err_t)0x4C738C06)
#define SGNL_ESIGEMT    ((dv_err_t)0x4C738C07)
#define SGNL_ESIGFPE    ((dv_err_t)0x4C738C08)
#define SGNL_ESIGKILL   ((dv_err_t)0x4C738C09)
#define SGNL_ESIGBUS    ((dv_err_t)0x4C738C0A)
#define SGNL_ESIGSEGV   ((dv_err_t)0x4C738C0B)
#define SGNL_ESIGSYS    ((dv_err_t)0x4C738C0C)
#define SGNL_ESIGPIPE   ((dv_err_t)0x4C738C0D)
#define SGNL_ESIGALRM   ((dv_err_t)0x4C738C0E)
#define SGNL_ESIGTERM   ((dv_err_t)0x4C738C0F)
#define SGNL_ESIGUSR1   ((dv_err_t)0x4C738C10)
#define SGNL_ESIGUSR2   ((dv_err_t)0x4C738C11)
#define SGNL_ESIGXCPU   ((dv_err_t)0x4C738C12)
#define SGNL_ESIGXFSZ   ((dv_err_t)0x4C738C13)
#define SGNL_EOTHER_SIG ((dv_err_t)0x4C738C14)

/* A1 */
#define DV_ERRBASE_A1 ((dv_err_t)0x00007600)
#define EVLOG_GENERIC               ((dv_err_t)0x00007600)
#define EVLOG_PROGRAM_ENTRY         ((dv_err_t)0x00007601)
#define EVLOG_PROGRAM_EXIT          ((dv_err_t)0x00007602)
#define EVLOG_PROGRAM_ABNORMAL_EXIT ((dv_err_t)0x00007603)
#define EVLOG_REMOTE_SERVER_ERROR   ((dv_err_t)0x00007605)
#define EVLOG_SERVER_ATTACH_ERROR   ((dv_err_t)0x00007606)

/* MAIN */
#define DV_ERRBASE_MAIN ((dv_err_t)0x34124E00)
#define MAIN_EBADINIT        ((dv_err_t)0x34124E00)
#define MAIN_EBADENV         ((dv_err_t)0x34124E01)
#define MAIN_EBADARGVAL      ((dv_err_t)0x34124E02)
#define MAIN_EBADIP          ((dv_err_t)0x34124E03)
#define MAIN_EUSEIF          ((dv_err_t)0x34124E04)
#define MAIN_ERESAMBIG       ((dv_err_t)0x34124E05)
#define MAIN_ENOTINET        ((dv_err_t)0x34124E06)
#define MAIN_EPORTFORBIDDEN  ((dv_err_t)0x34124E07)
#define MAIN_EEXCEPTION      ((dv_err_t)0x34124E08)
#define MAIN_ENODAEMON       ((dv_err_t)0x34124E09)
#define MAIN_EERRDAEMONIZING ((dv_err_t)0x34124E0A)
#define MAIN_EMOREINFO       ((dv_err_t)0x34124E0B)
#define MAIN_EBADOUTPUT      ((dv_err_t)0x34124E0C)
#define MAIN_EBADOPTS        ((dv_err_t)0x34124E0D)
#define MAIN_ENOTSTD         ((dv_err_t)0x34124E0E)
#define MAIN_ELOGCONTINUE    ((dv_err_t)0x34124E0F)
#define DVRK_EBADLOAD        ((dv_err_t)0x34124E10)
#define DVRK_ESUBTHREADPROB  ((dv_err_t)0x34124E11)
#define MAIN_EUSAGE          ((dv_err_t)0x34124E12)
#define MAIN_ETRYHELP        ((dv_err_t)0x34124E13)
#define MAIN_EOPTUNKNOWN     ((dv_err_t)0x34124E14)
#define MAIN_EOPTINVALID     ((dv_err_t)0x34124E15)
#define MAIN_EOPTOBSOLETE    ((dv_err_t)0x34124E16)
#define MAIN_EOPTDEPRECATED  ((dv_err_t)0x34124E17)
#define MAIN_EEXTRAARGS      ((dv_err_t)0x34124E18)
#define MAIN_EOPTREQUIRED    ((dv_err_t)0x34124E19)
#define MAIN_EARGREQUIRED    ((dv_err_t)0x34124E1A)
#define MAIN_EOPTNOVALUE     ((dv_err_t)0x34124E1B)
#define MAIN_EEXTRAVALUE     ((dv_err_t)0x34124E1C)
#define MAIN_EBADVALUE       ((dv_err_t)0x34124E1D)
#define MAIN_EBADNUMBER      ((dv_err_t)0x34124E1E)
#define MAIN_ECANTROLL       ((dv_err_t)0x34124E1F)
#define MAIN_EBADENV2        ((dv_err_t)0x34124E20)
#define MAIN_EATLEAST        ((dv_err_t)0x34124E21)
#define MAIN_ENOMORE         ((dv_err_t)0x34124E22)
#define MAIN_EUSINGVAL       ((dv_err_t)0x34124E23)

/* STAT */
#define DV_ERRBASE_STAT ((dv_err_t)0x4D405400)
#define STAT_EOS        ((dv_err_t)0x4D405400)
#define STAT_EKSTATOPEN ((dv_err_t)0x4D405401)

/* BNUM */
#define DV_ERRBASE_BNUM ((dv_err_t)0x08E54D00)
#define SI_DIVIDE_BY_ZERO ((dv_err_t)0x08E54D00)
#define SI_INVALID_BIGNUM ((dv_err_t)0x08E54D01)

/* CRPT */
#define DV_ERRBASE_CRPT ((dv_err_t)0x0D241400)
#define CRYPTO_EINTERNAL           ((dv_err_t)0x0D241400)
#define CRYPTO_INVALID_MAGICNUMBER ((dv_err_t)0x0D241401)
#define CRYPTO_AES_INIT_FAILED     ((dv_err_t)0x0D241402)
#define CRYPTO_INVALID_DIRECTION   ((dv_err_t)0x0D241403)
#define CRYPTO_AES_ENCRYPT_FAILED  ((dv_err_t)0x0D241404)
#define CRYPTO_AES_DECRYPT_FAILED  ((dv_err_t)0x0D241405)
#define CRYPTO_HASH_IN_ENCRYPT     ((dv_err_t)0x0D241406)
#define CRYPTO_HASH_IN_DECRYPT     ((dv_err_t)0x0D241407)
#define CRYPTO_HASH_IN_HMAC        ((dv_err_t)0x0D241408)
#define CRYPTO_ENCRYPT_IN_HASH     ((dv_err_t)0x0D241409)
#define CRYPTO_ENCRYPT_IN_HMAC     ((dv_err_t)0x0D24140A)
#define CRYPTO_DECRYPT_IN_HASH     ((dv_err_t)0x0D24140B)
#define CRYPTO_DECRYPT_IN_HMAC     ((dv_err_t)0x0D24140C)
#define CRYPTO_HMAC_IN_ENCRYPT     ((dv_err_t)0x0D24140D)
#define CRYPTO_HMAC_IN_DECRYPT     ((dv_err_t)0x0D24140E)
#define CRYPTO_HMAC_IN_HASH        ((dv_err_t)0x0D24140F)

DV_EXTERN_C_BEGIN

/* Registers a table of nmsgs (at most 256) entries at base. The arrays are
 * kept, not copied. 0; 22 for a bad base; 14 for null msgs; 12 for no
 * memory. The first table registered for a base wins; later ones are ignored. */
dv_err_t dv_si_error_messages(const char *const *msgs, const char *const *names,
                              dv_err_t base, unsigned nmsgs);

/* Any out-pointer may be null. True when the number is known. */
dv_bool_t dv_si_get_error_info(dv_err_t errcode, const char **table,
                               const char **name, const char **text,
                               dv_err_flags_t *flags);
const char *dv_si_strerror(dv_err_t errcode);
const char *dv_si_error_name(dv_err_t errcode);
/* Number registered under name, or MISC_ENOERRNUMBER. */
dv_err_t dv_si_error_number(const char *name);
/* Facility name into buffer (at least DV_ERR_TABLE_NAME_LEN bytes): empty for
 * base 0, "????" when malformed. Returns buffer. */
char *dv_si_error_table_name(dv_err_t errcode, char *buffer);

/* Start-up of the error component: lock, per-thread buffers, system names. */
dv_err_t dv_si_error_component_init(void);

/* Register one facility's table; 0 on success. */
dv_err_t _dv_RTLD_error_table_init(void);
dv_err_t _dv_DNS_error_table_init(void);
dv_err_t _dv_PIPE_error_table_init(void);
dv_err_t _dv_MISC_error_table_init(void);
dv_err_t _dv_JVMI_error_table_init(void);
dv_err_t _dv_SGNL_error_table_init(void);
dv_err_t _dv_MAIN_error_table_init(void);
dv_err_t _dv_STAT_error_table_init(void);
dv_err_t _dv_BNUM_error_table_init(void);
dv_err_t _dv_CRPT_error_table_init(void);
dv_err_t _dv_A1_error_table_init(void);

/* Set once a facility's static registrar has run in this process. */
extern dv_bool_t _dv_RTLD_error_table_initializer_done;
extern dv_bool_t _dv_DNS_error_table_initializer_done;
extern dv_bool_t _dv_PIPE_error_table_initializer_done;
extern dv_bool_t _dv_BNUM_error_table_initializer_done;
extern dv_bool_t _dv_CRPT_error_table_initializer_done;
extern dv_bool_t _dv_MAIN_error_table_initializer_done;
extern dv_bool_t _dv_MISC_error_table_initializer_done;
extern dv_bool_t _dv_JVMI_error_table_initializer_done;
extern dv_bool_t _dv_SGNL_error_table_initializer_done;

DV_EXTERN_C_END

#ifdef __cplusplus
/* Static registrars: the first library loaded that includes this header
 * registers each table; the flags keep it to once per process. A library
 * may be loaded on any thread (the shutdown module on the signal-waiting
 * thread), so the flag is tested and set in one atomic step. */
#define DV_SI_ERROR_REGISTRAR(FAC)                                           \
    class FAC##_error_table_initializer {                                    \
    public:                                                                  \
        FAC##_error_table_initializer() {                                    \
            if (__atomic_exchange_n(&_dv_##FAC##_error_table_initializer_done, \
                                    1, __ATOMIC_ACQ_REL) == 0)               \
                (void)_dv_##FAC##_error_table_init();                        \
        }                                                                    \
    };

DV_SI_ERROR_REGISTRAR(RTLD)
DV_SI_ERROR_REGISTRAR(DNS)
DV_SI_ERROR_REGISTRAR(PIPE)
DV_SI_ERROR_REGISTRAR(BNUM)
DV_SI_ERROR_REGISTRAR(CRPT)
DV_SI_ERROR_REGISTRAR(MAIN)
DV_SI_ERROR_REGISTRAR(MISC)
DV_SI_ERROR_REGISTRAR(JVMI)
DV_SI_ERROR_REGISTRAR(SGNL)

#undef DV_SI_ERROR_REGISTRAR

/* The layer itself defines its instances in a fixed order; everyone else gets
 * one of each per translation unit. */
#ifndef DV_SI_ERROR_NO_STATIC_REGISTRARS
static RTLD_error_table_initializer RTLD_error_table_initializer_instance;
static DNS_error_table_initializer DNS_error_table_initializer_instance;
static PIPE_error_table_initializer PIPE_error_table_initializer_instance;
static BNUM_error_table_initializer BNUM_error_table_initializer_instance;
static CRPT_error_table_initializer CRPT_error_table_initializer_instance;
static MAIN_error_table_initializer MAIN_error_table_initializer_instance;
static MISC_error_table_initializer MISC_error_table_initializer_instance;
static JVMI_error_table_initializer JVMI_error_table_initializer_instance;
static SGNL_error_table_initializer SGNL_error_table_initializer_instance;
#endif
#endif /* __cplusplus */

#endif /* DV_SI_ERROR_H */
