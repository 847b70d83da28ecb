#include "WXNIPHelper.h"

#include <stdlib.h>
#include <string.h>

#include "WXNLog.h"

namespace {

void logLine(const char* text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void closeHandle(si_netif_context_t* ctx)
{
    if (dv_si_netif_destroy(ctx) != 0) {
        logLine("CIMOM netif destroy error.");
    }
}

void freeTexts(si_netif_t& rec)
{
    const char** texts[] = {&rec.name,    &rec.type,   &rec.descr,
                            &rec.admin_status, &rec.oper_status, &rec.hwaddr,
                            &rec.family,  &rec.addr,   &rec.netmask};
    for (const char** text : texts) {
        free(const_cast<char*>(*text));
        *text = NULL;
    }
}

// Copies rec into out with texts of its own; false (logged) when a text
// cannot be copied, with out's copies already freed.
bool copyRecord(const si_netif_t& rec, si_netif_t& out)
{
    memset(&out, 0, sizeof(out));
    const char* const from[] = {rec.name,   rec.type,   rec.descr,
                                rec.admin_status, rec.oper_status, rec.hwaddr,
                                rec.family, rec.addr,   rec.netmask};
    const char** to[] = {&out.name,   &out.type,   &out.descr,
                         &out.admin_status, &out.oper_status, &out.hwaddr,
                         &out.family, &out.addr,   &out.netmask};
    for (size_t i = 0; i < sizeof(from) / sizeof(from[0]); ++i) {
        if (from[i] == NULL) {
            continue;
        }
        *to[i] = strdup(from[i]);
        if (*to[i] == NULL) {
            logLine("CIMOM netif strdup error.");
            freeTexts(out);
            return false;
        }
    }
    out.supports_multicast = rec.supports_multicast;
    out.mtu = rec.mtu;
    out.index = rec.index;
    out.input_stats = rec.input_stats;
    out.output_stats = rec.output_stats;
    return true;
}

}  // namespace

int WXNIPHelper::getIFList(si_netif_t** ifbuf)
{
    si_netif_context_t ctx;
    memset(&ctx, 0, sizeof(ctx));
    if (dv_si_netif_init(&ctx) != 0) {
        logLine("CIMOM netif init error.");
        return -1;
    }
    si_netif_t rec;
    memset(&rec, 0, sizeof(rec));
    si_uint32_t ifmask = 0, inmask = 0, outmask = 0;
    dv_err_t err = dv_si_get_ifstats_first(&ctx, &rec, &ifmask, &inmask, &outmask);
    if (err == 2) {
        closeHandle(&ctx);
        return 0;
    }
    if (err != 0) {
        logLine("CIMOM netif first error.");
        closeHandle(&ctx);
        return -1;
    }
    si_netif_t* list = NULL;
    int count = 0;
    for (;;) {
        si_netif_t* grown =
            static_cast<si_netif_t*>(realloc(list, sizeof(si_netif_t) * (count + 1)));
        if (grown == NULL) {
            logLine("CIMOM netif alloc error.");
            freeIFList(list, count);
            closeHandle(&ctx);
            return -1;
        }
        list = grown;
        if (!copyRecord(rec, list[count])) {
            freeIFList(list, count);
            closeHandle(&ctx);
            return -1;
        }
        ++count;
        memset(&rec, 0, sizeof(rec));
        if (dv_si_get_ifstats_next(&ctx, &rec, &ifmask, &inmask, &outmask) != 0) {
            break;
        }
    }
    closeHandle(&ctx);
    *ifbuf = list;
    return count;
}

void WXNIPHelper::freeIFList(si_netif_t* ifbuf, int len)
{
    if (ifbuf == NULL) {
        return;
    }
    for (int i = 0; i < len; ++i) {
        freeTexts(ifbuf[i]);
    }
    free(ifbuf);
}
