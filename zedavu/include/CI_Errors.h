// Error numbers of the class library's own facilities: CI (general), UCNF
// (configuration files), AUTH (authorities and credentials) and MAPP
// (managed-application commands). Message texts fill "&1".."&6" from the
// exception's arguments and show "&&" as "&".
//
// Every unit that includes this header holds one static registrar per
// table; the process-wide flags keep registration to once per process, also
// across several libraries. Registration runs at load time on the loading
// thread; the flags are plain ints.
#ifndef CI_ERRORS_H
#define CI_ERRORS_H

#include "dv_si_error.h"
#include "dv_si_init.h"

#define CI_ERRBASE_CI   ((dv_err_t)51456)
#define CI_ERRBASE_UCNF ((dv_err_t)1412662784)
#define CI_ERRBASE_AUTH ((dv_err_t)89458688)
#define CI_ERRBASE_MAPP ((dv_err_t)873730048)

#define CI_ERRCOUNT_CI   145u
#define CI_ERRCOUNT_UCNF 22u
#define CI_ERRCOUNT_AUTH 45u
#define CI_ERRCOUNT_MAPP 5u

// CI (base 51456)
constexpr dv_err_t CI_EGENERIC                      = 0x0000C900;
constexpr dv_err_t CI_ENORMAL                       = 0x0000C901;
constexpr dv_err_t CI_EASSERTFAIL                   = 0x0000C902;
constexpr dv_err_t CI_EPRECONDFAIL                  = 0x0000C903;
constexpr dv_err_t CI_EPOSTCONDFAIL                 = 0x0000C904;
constexpr dv_err_t CI_ELOCATION                     = 0x0000C905;
constexpr dv_err_t CI_ESEQFULL                      = 0x0000C906;
constexpr dv_err_t CI_EQUECLOSED                    = 0x0000C907;
constexpr dv_err_t CI_ENOTSRVTHREAD                 = 0x0000C908;
constexpr dv_err_t CI_ESRVQUEUETHREAD               = 0x0000C909;
constexpr dv_err_t CI_ESRVTHEXCEPTION               = 0x0000C90A;
constexpr dv_err_t CI_ENOINIT                       = 0x0000C90B;
constexpr dv_err_t CI_EPRGNOTLOAD                   = 0x0000C90C;
constexpr dv_err_t CI_ELIBNOTLOAD                   = 0x0000C90D;
constexpr dv_err_t CI_ENOTCITHREAD                  = 0x0000C90E;
constexpr dv_err_t CI_EINVALIDTIME                  = 0x0000C90F;
constexpr dv_err_t CI_EENDOFTIME                    = 0x0000C910;
constexpr dv_err_t CI_ETHEEPOCH                     = 0x0000C911;
constexpr dv_err_t CI_EBADFLAGS                     = 0x0000C912;
constexpr dv_err_t CI_EBADWIDTH                     = 0x0000C913;
constexpr dv_err_t CI_EBADPREC                      = 0x0000C914;
constexpr dv_err_t CI_EREPEATEDCHAR                 = 0x0000C915;
constexpr dv_err_t CI_ERSLTTOOBIG                   = 0x0000C916;
constexpr dv_err_t CI_ERWXALLOC                     = 0x0000C917;
constexpr dv_err_t CI_ERWEXCEPTION                  = 0x0000C918;
constexpr dv_err_t CI_ECPPEXCEPTION                 = 0x0000C919;
constexpr dv_err_t CI_EUNKNOWN                      = 0x0000C91A;
constexpr dv_err_t CI_ETHREADNOTFOUND               = 0x0000C91B;
constexpr dv_err_t CI_ECANTOPEN                     = 0x0000C91C;
constexpr dv_err_t CI_ESYSINFO                      = 0x0000C91D;
constexpr dv_err_t CI_EINTEXCEPTION                 = 0x0000C91E;
constexpr dv_err_t CI_ESHUTDOWNEXC                  = 0x0000C91F;
constexpr dv_err_t CI_EUNBOUNDITER                  = 0x0000C920;
constexpr dv_err_t CI_EOBJCHANGED                   = 0x0000C921;
constexpr dv_err_t CI_EITERTOOBIG                   = 0x0000C922;
constexpr dv_err_t CI_EPROGONCE                     = 0x0000C923;
constexpr dv_err_t CI_EOBJCLOSED                    = 0x0000C924;
constexpr dv_err_t CI_EBADIP                        = 0x0000C925;
constexpr dv_err_t CI_EOPNOTIMPL                    = 0x0000C926;
constexpr dv_err_t CI_ENOSUBSCRIPT                  = 0x0000C927;
constexpr dv_err_t CI_EBADPATTERN                   = 0x0000C928;
constexpr dv_err_t CI_EINVALID                      = 0x0000C929;
constexpr dv_err_t CI_EENCODING                     = 0x0000C92A;
constexpr dv_err_t CI_ETHREAD                       = 0x0000C92B;
constexpr dv_err_t CI_EFSMATCH                      = 0x0000C92C;
constexpr dv_err_t CI_EFSCANDIDATE                  = 0x0000C92D;
constexpr dv_err_t CI_EFSCANDIDATE_DIR              = 0x0000C92E;
constexpr dv_err_t CI_ESPEC                         = 0x0000C92F;
constexpr dv_err_t CI_ESPECP                        = 0x0000C930;
constexpr dv_err_t CI_ESPECPR                       = 0x0000C931;
constexpr dv_err_t CI_ESPECPD                       = 0x0000C932;
constexpr dv_err_t CI_EFSINPUT                      = 0x0000C933;
constexpr dv_err_t CI_EFSPATTERN                    = 0x0000C934;
constexpr dv_err_t CI_EOBJECTDELETED                = 0x0000C935;
constexpr dv_err_t CI_EPOLLRATESET                  = 0x0000C936;
constexpr dv_err_t CI_ENOTINENUM                    = 0x0000C937;
constexpr dv_err_t CI_EIDXTOOLARGE                  = 0x0000C938;
constexpr dv_err_t CI_EIDXOUTRANGE                  = 0x0000C939;
constexpr dv_err_t CI_EOBJEMPTY                     = 0x0000C93A;
constexpr dv_err_t CI_EDEADMAN                      = 0x0000C93B;
constexpr dv_err_t CI_EFLOWCLOSED                   = 0x0000C93C;
constexpr dv_err_t CI_EFLOWKEEPALIVESEND            = 0x0000C93D;
constexpr dv_err_t CI_EFLOWKEEPALIVERECV            = 0x0000C93E;
constexpr dv_err_t CI_EPROTO                        = 0x0000C93F;
constexpr dv_err_t CI_ENOTSUP                       = 0x0000C940;
constexpr dv_err_t CI_EBADENCOPT                    = 0x0000C941;
constexpr dv_err_t CI_EINVALID_PORT_NUMBER          = 0x0000C942;
constexpr dv_err_t CI_ENOSOCKOPT                    = 0x0000C943;
constexpr dv_err_t CI_EFLOWID                       = 0x0000C944;
constexpr dv_err_t CI_EWHILE                        = 0x0000C945;
constexpr dv_err_t CI_EUNACCEPTABLE                 = 0x0000C946;
constexpr dv_err_t CI_EBADNEGVER                    = 0x0000C947;
constexpr dv_err_t CI_ENOCOMCRYPT                   = 0x0000C948;
constexpr dv_err_t CI_ENOCOMKEY                     = 0x0000C949;
constexpr dv_err_t CI_EINCONNEST                    = 0x0000C94A;
constexpr dv_err_t CI_EOUTCONNEST                   = 0x0000C94B;
constexpr dv_err_t CI_EBADEXCEPTION                 = 0x0000C94C;
constexpr dv_err_t CI_EBOND_RETRY                   = 0x0000C94D;
constexpr dv_err_t CI_EBOND_WRITE                   = 0x0000C94E;
constexpr dv_err_t CI_EBOND_REKEY                   = 0x0000C94F;
constexpr dv_err_t CI_EBOND_NOCOPY                  = 0x0000C950;
constexpr dv_err_t CI_EBOND_INVALID_PHRASE          = 0x0000C951;
constexpr dv_err_t CI_EBOND_INVALID_OPT             = 0x0000C952;
constexpr dv_err_t CI_EBOND_PHRASE_VERIFIED         = 0x0000C953;
constexpr dv_err_t CI_EBOND_RECOVER_OPT             = 0x0000C954;
constexpr dv_err_t CI_EBOND_RECOVER_REBOND_FALLBACK = 0x0000C955;
constexpr dv_err_t CI_EBOND_RECOVER_FAILED          = 0x0000C956;
constexpr dv_err_t CI_EBOND_RECOVER                 = 0x0000C957;
constexpr dv_err_t CI_EBOND_EXPERT                  = 0x0000C958;
constexpr dv_err_t CI_EBOND_NEWER_IMK               = 0x0000C959;
constexpr dv_err_t CI_EBOND_NEXIST                  = 0x0000C95A;
constexpr dv_err_t CI_EBOND_NCREATE                 = 0x0000C95B;
constexpr dv_err_t CI_EBOND_NCOPY                   = 0x0000C95C;
constexpr dv_err_t CI_EBLACKSTRING_CHECKSUM         = 0x0000C95D;
constexpr dv_err_t CI_EBLACKSTRING_OPEN             = 0x0000C95E;
constexpr dv_err_t CI_EBLACKSTRING_READ             = 0x0000C95F;
constexpr dv_err_t CI_EBLACKSTRING_CONTEXT          = 0x0000C960;
constexpr dv_err_t CI_EBLACKSTRING_NULL_CONTEXT     = 0x0000C961;
constexpr dv_err_t CI_EBLACKSTRING_INVALID_OP       = 0x0000C962;
constexpr dv_err_t CI_EBLACKSTRING_NEWER_IMK        = 0x0000C963;
constexpr dv_err_t CI_EREBOND_STOP                  = 0x0000C964;
constexpr dv_err_t CI_EREBOND_START                 = 0x0000C965;
constexpr dv_err_t CI_EREBOND_EDIT                  = 0x0000C966;
constexpr dv_err_t CI_REBOND_WAIT                   = 0x0000C967;
constexpr dv_err_t CI_EREBOND_BOND                  = 0x0000C968;
constexpr dv_err_t CI_EREBOND_NEW                   = 0x0000C969;
constexpr dv_err_t CI_REBOND_STARTING               = 0x0000C96A;
constexpr dv_err_t CI_REBOND_STOPPING               = 0x0000C96B;
constexpr dv_err_t CI_REBOND_REBONDING              = 0x0000C96C;
constexpr dv_err_t CI_REBOND_EDITING                = 0x0000C96D;
constexpr dv_err_t CI_REBOND_EDITING_EXTRA          = 0x0000C96E;
constexpr dv_err_t CI_REBOND_PINGING                = 0x0000C96F;
constexpr dv_err_t CI_REBOND_FALLBACK               = 0x0000C970;
constexpr dv_err_t CI_EREBOND_WHILE                 = 0x0000C971;
constexpr dv_err_t CI_EREBOND_ABORT                 = 0x0000C972;
constexpr dv_err_t CI_EREBOND_BASEDIR               = 0x0000C973;
constexpr dv_err_t CI_EREBOND_RECREATE              = 0x0000C974;
constexpr dv_err_t CI_EREBOND_NABSOLUTE             = 0x0000C975;
constexpr dv_err_t CI_EREBOND_WITHIN                = 0x0000C976;
constexpr dv_err_t CI_EREBOND_CANONICAL             = 0x0000C977;
constexpr dv_err_t CI_EREBOND_CANONICAL2            = 0x0000C978;
constexpr dv_err_t CI_EREBOND_NEXIST                = 0x0000C979;
constexpr dv_err_t CI_PROT_ERANGE                   = 0x0000C97A;
constexpr dv_err_t CI_THREAD_HOLDLOCKS              = 0x0000C97B;
constexpr dv_err_t CI_ETHREAD_TSD                   = 0x0000C97C;
constexpr dv_err_t CI_ENOCRYPTCONF                  = 0x0000C97D;
constexpr dv_err_t CI_ECRYPTCONFEXISTS              = 0x0000C97E;
constexpr dv_err_t CI_ECRYPTDEMOTE                  = 0x0000C97F;
constexpr dv_err_t CI_EDECRYPT                      = 0x0000C980;
constexpr dv_err_t CI_EBOND_UNSUPPORTED             = 0x0000C981;
constexpr dv_err_t CI_BAD_IPV4_ADDRESS              = 0x0000C982;
constexpr dv_err_t CI_BAD_IPV4_NODENAME             = 0x0000C983;
constexpr dv_err_t CI_BAD_IPV6_ADDRESS              = 0x0000C984;
constexpr dv_err_t CI_BAD_IP_ADDRESS                = 0x0000C985;
constexpr dv_err_t CI_BAD_NODENAME                  = 0x0000C986;
constexpr dv_err_t CI_BAD_IPV6_NODENAME             = 0x0000C987;
constexpr dv_err_t CI_BAD_ADDRESS_FAMILY            = 0x0000C988;
constexpr dv_err_t CI_UNKNOWN_PTON_ERROR            = 0x0000C989;
constexpr dv_err_t CI_UNKNOWN_NTOP_ERROR            = 0x0000C98A;
constexpr dv_err_t CI_ADDRESS_BUFFER_TOO_SMALL      = 0x0000C98B;
constexpr dv_err_t CI_IPV6_BAD_PREFIX               = 0x0000C98C;
constexpr dv_err_t CI_IPV6_NOT_SUPPORTED            = 0x0000C98D;
constexpr dv_err_t CI_IPV6_NOT_ENABLED              = 0x0000C98E;
constexpr dv_err_t CI_TMVE                          = 0x0000C98F;
constexpr dv_err_t CI_OUTOFBOUNDS                   = 0x0000C990;

// UCNF (base 1412662784)
constexpr dv_err_t UCNF_BADOPT         = 0x54338600;
constexpr dv_err_t UCNF_NFOUND         = 0x54338601;
constexpr dv_err_t UCNF_LOCATE         = 0x54338602;
constexpr dv_err_t UCNF_FERROR         = 0x54338603;
constexpr dv_err_t UCNF_TOOBIG         = 0x54338604;
constexpr dv_err_t UCNF_NEXEC          = 0x54338605;
constexpr dv_err_t UCNF_NFORK          = 0x54338606;
constexpr dv_err_t UCNF_NWRITE         = 0x54338607;
constexpr dv_err_t UCNF_NCLONEDIR      = 0x54338608;
constexpr dv_err_t UCNF_ECLONEDIR      = 0x54338609;
constexpr dv_err_t UCNF_DIRACC         = 0x5433860A;
constexpr dv_err_t UCNF_NACCESS        = 0x5433860B;
constexpr dv_err_t UCNF_NCREATE        = 0x5433860C;
constexpr dv_err_t UCNF_NCREATE2       = 0x5433860D;
constexpr dv_err_t UCNF_NCREATE3       = 0x5433860E;
constexpr dv_err_t UCNF_NCOPYSRC       = 0x5433860F;
constexpr dv_err_t UCNF_NCOPY          = 0x54338610;
constexpr dv_err_t UCNF_NEXIST         = 0x54338611;
constexpr dv_err_t UCNF_NEXIST2        = 0x54338612;
constexpr dv_err_t UCNF_EBADFIELDNO    = 0x54338613;
constexpr dv_err_t UCNF_NRENAME        = 0x54338614;
constexpr dv_err_t UCNF_INTEGRITYCHECK = 0x54338615;

// AUTH (base 89458688)
constexpr dv_err_t AUTH_CREDVALID               = 0x05550800;
constexpr dv_err_t AUTH_ENOTAUTHENTICATED       = 0x05550801;
constexpr dv_err_t AUTH_EINVALID_CLT            = 0x05550802;
constexpr dv_err_t AUTH_EINVALID_SRV            = 0x05550803;
constexpr dv_err_t AUTH_EBADMESSAGE             = 0x05550804;
constexpr dv_err_t AUTH_STREAMFAILURE           = 0x05550805;
constexpr dv_err_t AUTH_STREAMFAILCLT           = 0x05550806;
constexpr dv_err_t AUTH_BADMESSAGE_NAUTH        = 0x05550807;
constexpr dv_err_t AUTH_BADMESSAGELEN           = 0x05550808;
constexpr dv_err_t AUTH_EBADMESSAGE_AUTH        = 0x05550809;
constexpr dv_err_t AUTH_EBADLOGINPRIV           = 0x0555080A;
constexpr dv_err_t AUTH_GENERICMSG              = 0x0555080B;
constexpr dv_err_t AUTH_EBADLOGIN               = 0x0555080C;
constexpr dv_err_t AUTH_EBADLOGINSYS            = 0x0555080D;
constexpr dv_err_t AUTH_ESUCCESS                = 0x0555080E;
constexpr dv_err_t AUTH_UCANCEL                 = 0x0555080F;
constexpr dv_err_t AUTH_EPROMPT                 = 0x05550810;
constexpr dv_err_t AUTH_EUSERPROMPT             = 0x05550811;
constexpr dv_err_t AUTH_ELOGUNKNOWN             = 0x05550812;
constexpr dv_err_t AUTH_ECMDOPEN                = 0x05550813;
constexpr dv_err_t AUTH_EAUTHSPEC               = 0x05550814;
constexpr dv_err_t AUTH_NOACCESSPROG            = 0x05550815;
constexpr dv_err_t AUTH_EPROGFS                 = 0x05550816;
constexpr dv_err_t AUTH_EWRITESTREAM            = 0x05550817;
constexpr dv_err_t AUTH_EREADSTREAM             = 0x05550818;
constexpr dv_err_t AUTH_EBADFNAMED              = 0x05550819;
constexpr dv_err_t AUTH_EBADFNAMEDEFAULT        = 0x0555081A;
constexpr dv_err_t AUTH_ECANTASK                = 0x0555081B;
constexpr dv_err_t AUTH_ECANTASKDEF             = 0x0555081C;
constexpr dv_err_t AUTH_ENOOPEN                 = 0x0555081D;
constexpr dv_err_t AUTH_ENOOPEN_SRV             = 0x0555081E;
constexpr dv_err_t AUTH_EBADLOCALUSER           = 0x0555081F;
constexpr dv_err_t AUTH_EBADSERVER              = 0x05550820;
constexpr dv_err_t AUTH_EBADSENDUSER            = 0x05550821;
constexpr dv_err_t AUTH_EBADSENDPW              = 0x05550822;
constexpr dv_err_t AUTH_EBADSENDPWENCR          = 0x05550823;
constexpr dv_err_t AUTH_EBADPRIV                = 0x05550824;
constexpr dv_err_t AUTH_ELOGON_TYPE_NOT_GRANTED = 0x05550825;
constexpr dv_err_t AUTH_EPRIVILEGE_NOT_HELD     = 0x05550826;
constexpr dv_err_t AUTH_ENOTCLIENT              = 0x05550827;
constexpr dv_err_t AUTH_ENOTSERVER              = 0x05550828;
constexpr dv_err_t AUTH_INVALIDECODE            = 0x05550829;
constexpr dv_err_t AUTH_EUNKNOWNMSG             = 0x0555082A;
constexpr dv_err_t AUTH_EUNKNOWNATAUTH          = 0x0555082B;
constexpr dv_err_t AUTH_ENOVALIDATEAUTH         = 0x0555082C;

// MAPP (base 873730048)
constexpr dv_err_t MAPP_EPARSE         = 0x34141000;
constexpr dv_err_t MAPP_EUNKNOWNCMD    = 0x34141001;
constexpr dv_err_t MAPP_NOSTATUS       = 0x34141002;
constexpr dv_err_t MAPP_ENOCOMMAND     = 0x34141003;
constexpr dv_err_t MAPP_USAGELOGROTATE = 0x34141004;

DV_EXTERN_C_BEGIN

// Register one table with the platform's error tables; 0 or the platform's
// error, which is also written to the system log.
dv_err_t _dv_CI_error_table_init(void);
dv_err_t _dv_UCNF_error_table_init(void);
dv_err_t _dv_AUTH_error_table_init(void);
dv_err_t _dv_MAPP_error_table_init(void);

// Set once a table's registrar has run in this process.
extern int _dv_CI_error_table_initializer_done;
extern int _dv_UCNF_error_table_initializer_done;
extern int _dv_AUTH_error_table_initializer_done;
extern int _dv_MAPP_error_table_initializer_done;

DV_EXTERN_C_END

// A library may be loaded on any thread, so each flag is tested and set in
// one atomic step. The class library's other tables use it too.
#define CI_ERROR_REGISTRAR(FAC)                                                  \
    class FAC##_error_table_initializer {                                        \
    public:                                                                      \
        FAC##_error_table_initializer()                                          \
        {                                                                        \
            if (__atomic_exchange_n(&_dv_##FAC##_error_table_initializer_done, 1, \
                                    __ATOMIC_ACQ_REL) == 0)                      \
                (void)_dv_##FAC##_error_table_init();                            \
        }                                                                        \
    };

CI_ERROR_REGISTRAR(CI)
CI_ERROR_REGISTRAR(UCNF)
CI_ERROR_REGISTRAR(AUTH)
CI_ERROR_REGISTRAR(MAPP)

// The library's start-up unit defines its instances itself, in a fixed
// order; every other unit gets the platform's start-up object and one of
// each registrar, after the platform's own registrars.
#ifndef CI_ERRORS_NO_STATIC_REGISTRARS
static si_init_initializer si_init_initializer_instance;
static CI_error_table_initializer CI_error_table_initializer_instance;
static UCNF_error_table_initializer UCNF_error_table_initializer_instance;
static AUTH_error_table_initializer AUTH_error_table_initializer_instance;
static MAPP_error_table_initializer MAPP_error_table_initializer_instance;
#endif

#endif // CI_ERRORS_H
