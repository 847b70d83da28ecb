// Network-interface statistics: start-up, the enumeration lock, contexts and
// starting the net-tools.
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_mutex.h"
#include "dv_si_netif.h"
#include "dv_si_option.h"
#include "dv_si_syslog.h"
#include "netif/si_netif_internal.h"

namespace {

const char *const kDefaultIfconfig = "/sbin/ifconfig";
const char *const kDefaultNetstat = "/bin/netstat";
const size_t kProgramMax = 2 * PATH_MAX;
const size_t kMaxExtraArgs = 8;

si_mutex_t enumeration_lock = SI_MUTEX_INITIALIZER;

// The command texts of the tools; the seam may change them at any time.
pthread_mutex_t programs_lock = PTHREAD_MUTEX_INITIALIZER;
char ifconfig_program[kProgramMax] = "/sbin/ifconfig";
char netstat_program[kProgramMax] = "/bin/netstat";

void text_free(si_netif_text *t)
{
    free(t->data);
    t->data = nullptr;
    t->size = 0;
}

} // namespace

void si_netif_lock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&enumeration_lock) != 0);
}

void si_netif_unlock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&enumeration_lock) != 0);
}

lin_netif_context_t *si_netif_priv(si_netif_context_t *ctx)
{
    if (ctx == nullptr || ctx->magic != SI_NETIF_MAGIC || ctx->sysdata == nullptr)
        return nullptr;
    return static_cast<lin_netif_context_t *>(ctx->sysdata);
}

bool si_netif_text_set(si_netif_text *t, const char *src, size_t n)
{
    if (t->size < n + 1) {
        char *grown = static_cast<char *>(realloc(t->data, n + 1));
        if (grown == nullptr)
            return false;
        t->data = grown;
        t->size = n + 1;
    }
    memcpy(t->data, src, n);
    t->data[n] = '\0';
    return true;
}

dv_err_t si_netif_start(si_netif_tool tool, const char *const *extra, si_pipe_t *handle)
{
    char command[kProgramMax];
    pthread_mutex_lock(&programs_lock);
    strcpy(command, tool == SI_NETIF_IFCONFIG ? ifconfig_program : netstat_program);
    pthread_mutex_unlock(&programs_lock);

    char **words = nullptr;
    dv_err_t err = dv_si_argv_parse(&words, command);
    if (err != 0)
        return err;
    size_t nwords = 0;
    while (words[nwords] != nullptr)
        ++nwords;
    size_t nextra = 0;
    while (extra[nextra] != nullptr)
        ++nextra;
    if (nwords == 0 || nextra > kMaxExtraArgs) {
        dv_si_argv_delete(words);
        return EINVAL;
    }

    // Arguments go separately, so an interface name is never re-split.
    const char **argv = static_cast<const char **>(calloc(nwords + nextra + 1, sizeof *argv));
    if (argv == nullptr) {
        dv_si_argv_delete(words);
        return ENOMEM;
    }
    for (size_t i = 0; i < nwords; ++i)
        argv[i] = words[i];
    for (size_t i = 0; i < nextra; ++i)
        argv[nwords + i] = extra[i];
    err = dv_si_command_openv(argv, "rc", dv_si_current_user_extern, handle);
    free(argv);
    dv_si_argv_delete(words);
    return err;
}

extern "C" {

dv_err_t si_netif_set_programs(const char *ifconfig, const char *netstat)
{
    const char *ifc = ifconfig != nullptr ? ifconfig : kDefaultIfconfig;
    const char *nst = netstat != nullptr ? netstat : kDefaultNetstat;
    if (strlen(ifc) >= kProgramMax || strlen(nst) >= kProgramMax)
        return ENAMETOOLONG;
    pthread_mutex_lock(&programs_lock);
    strcpy(ifconfig_program, ifc);
    strcpy(netstat_program, nst);
    pthread_mutex_unlock(&programs_lock);
    si_netif_forget_interfaces();
    return 0;
}

dv_err_t si_netif_sys_component_init(void)
{
    return dv_si_mutex_init(&enumeration_lock, nullptr);
}

dv_err_t dv_si_netif_component_init(void)
{
    (void)si_netif_sys_component_init();
    return 0;
}

dv_err_t dv_si_netif_init(si_netif_context_t *ctx)
{
    if (ctx == nullptr)
        return EINVAL;
    void *state = calloc(1, sizeof(lin_netif_context_t));
    if (state == nullptr)
        return ENOMEM;
    ctx->sysdata = state;
    ctx->magic = SI_NETIF_MAGIC;
    return 0;
}

dv_err_t dv_si_netif_destroy(si_netif_context_t *ctx)
{
    lin_netif_context_t *c = si_netif_priv(ctx);
    if (c == nullptr)
        return EINVAL;
    text_free(&c->name);
    text_free(&c->hwaddr);
    text_free(&c->addr);
    text_free(&c->netmask);
    text_free(&c->type);
    text_free(&c->admin_status);
    text_free(&c->oper_status);
    free(c);
    ctx->sysdata = nullptr;
    ctx->magic = SI_NETIF_MAGIC_DESTROYED;
    return 0;
}

} // extern "C"
