// The image information record of libVantorTirsa4framework. The object
// layer's library exports a record under the same names: these bind within
// this library, so tools that ask it by handle get its own.
#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"

#ifndef FW_VERSION_MAJOR
#define FW_VERSION_MAJOR 1
#endif
#ifndef FW_VERSION_MINOR
#define FW_VERSION_MINOR 0
#endif
#ifndef FW_VERSION_PATCH
#define FW_VERSION_PATCH 0
#endif
#ifndef FW_VERSION_FOURTH
#define FW_VERSION_FOURTH 0
#endif
#ifndef FW_BUILDNUM
#define FW_BUILDNUM 1
#endif
#ifndef FW_BUILD_CAPTION
#define FW_BUILD_CAPTION ""
#endif
#ifndef FW_BUILD_DATE
#define FW_BUILD_DATE "12:00:00 AM:01/01/1970"
#endif

#define FW_TEXT_(x) #x
#define FW_TEXT(x) FW_TEXT_(x)
#define FW_DOTTED(a, b, c, d) FW_TEXT(a) "." FW_TEXT(b) "." FW_TEXT(c) "." FW_TEXT(d)

namespace {

const BexlImageAttr_t FRAMEWORK_ATTRIBUTES[] = {
    {"BuildDate", FW_BUILD_DATE},
    {"InternalName", "VantorTirsa4framework"},
    {"OriginalFilename", "libVantorTirsa4framework.so"},
};

const BexlImageInfo_t FRAMEWORK_IMAGE_INFO = {
    1,
    {FW_VERSION_MAJOR, FW_VERSION_MINOR, FW_VERSION_PATCH, FW_VERSION_FOURTH},
    "Qumo object-layer provider framework Library" FW_BUILD_CAPTION,
    "Qumo object-layer provider framework",
    "Vantor",
    "Copyright (c) Qumo contributors",
    FW_DOTTED(FW_VERSION_MAJOR, FW_VERSION_MINOR, FW_VERSION_PATCH, FW_VERSION_FOURTH),
    FW_DOTTED(FW_VERSION_MAJOR, FW_VERSION_MINOR, FW_VERSION_PATCH, FW_BUILDNUM),
    sizeof(FRAMEWORK_ATTRIBUTES) / sizeof(FRAMEWORK_ATTRIBUTES[0]),
    FRAMEWORK_ATTRIBUTES,
};

}  // namespace

extern "C" __attribute__((visibility("protected"))) const BexlImageInfo_t* get_tirsa_image_info()
{
    return &FRAMEWORK_IMAGE_INFO;
}

namespace com::vantor::pelk::tirsa::api {

__attribute__((visibility("protected"))) const BexlImageInfo_t* GetImageInfo()
{
    return &FRAMEWORK_IMAGE_INFO;
}

}  // namespace com::vantor::pelk::tirsa::api
