// Error numbers of the Java bridge: JVM (starting and attaching the VM,
// argument sets) and JAVA (lookups, calls and wrappers). Texts fill "&1".."&3"
// from the exception's arguments.
//
// Every unit that includes this header holds one registrar per table; the
// process-wide flags keep registration to once per process.
#ifndef CI_JAVAERRORS_H
#define CI_JAVAERRORS_H

#include "CI_Errors.h"

#define CI_ERRBASE_JVM  ((dv_err_t)10849536)
#define CI_ERRBASE_JAVA ((dv_err_t)672497920)

#define CI_ERRCOUNT_JVM  23u
#define CI_ERRCOUNT_JAVA 30u

// JVM (base 10849536)
constexpr dv_err_t JVM_EBADARGS           = 0x00A58D00;
constexpr dv_err_t JVM_EWRONGNARGS        = 0x00A58D01;
constexpr dv_err_t JVM_EBADBOOL           = 0x00A58D02;
constexpr dv_err_t JVM_EBADBYTE           = 0x00A58D03;
constexpr dv_err_t JVM_EBADCHAR           = 0x00A58D04;
constexpr dv_err_t JVM_EBADSHORT          = 0x00A58D05;
constexpr dv_err_t JVM_EBADINT            = 0x00A58D06;
constexpr dv_err_t JVM_EBADSIGPAREN       = 0x00A58D07;
constexpr dv_err_t JVM_EBADOBJTYPE        = 0x00A58D08;
constexpr dv_err_t JVM_ENOJAVA            = 0x00A58D09;
constexpr dv_err_t JVM_ENOENVVAR          = 0x00A58D0A;
constexpr dv_err_t JVM_ENOJARFILE         = 0x00A58D0B;
constexpr dv_err_t JVM_EJNOCREATE         = 0x00A58D0C;
constexpr dv_err_t JVM_ECANTATTACH        = 0x00A58D0D;
constexpr dv_err_t JVM_ENULLGLOBAL        = 0x00A58D0E;
constexpr dv_err_t JVM_EAFFMISMATCH       = 0x00A58D0F;
constexpr dv_err_t JVM_EBADMACH           = 0x00A58D10;
constexpr dv_err_t JVM_EBADHOME           = 0x00A58D11;
constexpr dv_err_t JVM_ENOHOME            = 0x00A58D12;
constexpr dv_err_t JVM_ECLASSLOADER       = 0x00A58D13;
constexpr dv_err_t JVM_ENOCLASS           = 0x00A58D14;
constexpr dv_err_t JAVA_ENULLMID          = 0x00A58D15;
constexpr dv_err_t JAVA_EMETHFULLNAMEFAIL = 0x00A58D16;

// JAVA (base 672497920)
constexpr dv_err_t JAVA_EINVOKEFAIL       = 0x28158100;
constexpr dv_err_t JAVA_EAPPLYEXC         = 0x28158101;
constexpr dv_err_t JAVA_EINVOKEEXC        = 0x28158102;
constexpr dv_err_t JAVA_EMIDEXC           = 0x28158103;
constexpr dv_err_t JAVA_EINVOKEEXC1       = 0x28158104;
constexpr dv_err_t JAVA_ECLASSNOTFND      = 0x28158105;
constexpr dv_err_t JAVA_EFIELDNOTFND      = 0x28158106;
constexpr dv_err_t JAVA_ENOTINSTANCE      = 0x28158107;
constexpr dv_err_t JAVA_EOBJNULL          = 0x28158108;
constexpr dv_err_t JAVA_ECREATNOMETHOD    = 0x28158109;
constexpr dv_err_t JAVA_ENOMETHOD         = 0x2815810A;
constexpr dv_err_t JAVA_ENOSTATICMETHOD   = 0x2815810B;
constexpr dv_err_t JAVA_ECANTCREAT        = 0x2815810C;
constexpr dv_err_t JAVA_ECANTCREATST      = 0x2815810D;
constexpr dv_err_t JAVA_ECANTCREATM       = 0x2815810E;
constexpr dv_err_t JAVA_ECNSTARRSTR       = 0x2815810F;
constexpr dv_err_t JAVA_ECNSTRARR         = 0x28158110;
constexpr dv_err_t JAVA_ECNSTSTR          = 0x28158111;
constexpr dv_err_t JAVA_ECNSTSTRJ         = 0x28158112;
constexpr dv_err_t JAVA_EIDXOOB           = 0x28158113;
constexpr dv_err_t JAVA_EGETOBJARRELMEXC  = 0x28158114;
constexpr dv_err_t JAVA_ESETOBJARRELMEXC  = 0x28158115;
constexpr dv_err_t JAVA_EGETCLSNMEXC      = 0x28158116;
constexpr dv_err_t JAVA_EXCEPTION         = 0x28158117;
constexpr dv_err_t JAVA_ENOREASON         = 0x28158118;
constexpr dv_err_t JAVA_ENOTRACE          = 0x28158119;
constexpr dv_err_t JAVA_EINVAL            = 0x2815811A;
constexpr dv_err_t JAVA_EGETSTRING        = 0x2815811B;
constexpr dv_err_t JAVA_NJNI              = 0x2815811C;
constexpr dv_err_t JAVA_ETIJ              = 0x2815811D;

DV_EXTERN_C_BEGIN

dv_err_t _dv_JVM_error_table_init(void);
dv_err_t _dv_JAVA_error_table_init(void);

extern int _dv_JVM_error_table_initializer_done;
extern int _dv_JAVA_error_table_initializer_done;

DV_EXTERN_C_END

CI_ERROR_REGISTRAR(JVM)
CI_ERROR_REGISTRAR(JAVA)

#ifndef CI_ERRORS_NO_STATIC_REGISTRARS
static JVM_error_table_initializer JVM_error_table_initializer_instance;
static JAVA_error_table_initializer JAVA_error_table_initializer_instance;
#endif

#endif // CI_JAVAERRORS_H
