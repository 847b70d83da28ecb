#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"

// Settings of the build; a build may override any of them.
#ifndef TIRSA_API_VERSION_MAJOR
#define TIRSA_API_VERSION_MAJOR 1
#endif
#ifndef TIRSA_API_VERSION_MINOR
#define TIRSA_API_VERSION_MINOR 0
#endif
#ifndef TIRSA_API_VERSION_PATCH
#define TIRSA_API_VERSION_PATCH 0
#endif
#ifndef TIRSA_API_VERSION_FOURTH
#define TIRSA_API_VERSION_FOURTH 0
#endif
#ifndef TIRSA_API_BUILDNUM
#define TIRSA_API_BUILDNUM 1
#endif
#ifndef TIRSA_API_BUILD_TYPE
#define TIRSA_API_BUILD_TYPE "Release"
#endif
#ifndef TIRSA_API_BUILD_DATE
#define TIRSA_API_BUILD_DATE "unknown"
#endif
#ifndef TIRSA_API_COPYRIGHT
#define TIRSA_API_COPYRIGHT "Copyright (c) Qumo contributors"
#endif

#define TIRSA_TEXT_(x) #x
#define TIRSA_TEXT(x) TIRSA_TEXT_(x)
#define TIRSA_DOTTED(a, b, c, d) TIRSA_TEXT(a) "." TIRSA_TEXT(b) "." TIRSA_TEXT(c) "." TIRSA_TEXT(d)

namespace {

const BexlImageAttr_t MODULE_ATTRIBUTES[] = {
    {"BuildDate", TIRSA_API_BUILD_DATE},
    {"InternalName", "VantorTirsa4Api"},
    {"OriginalFilename", "libVantorTirsa4Api.so"},
};

const BexlImageInfo_t MODULE_IMAGE_INFO = {
    1,
    {TIRSA_API_VERSION_MAJOR, TIRSA_API_VERSION_MINOR, TIRSA_API_VERSION_PATCH,
     TIRSA_API_VERSION_FOURTH},
    "Qumo object-layer API " TIRSA_API_BUILD_TYPE,
    "Qumo",
    "Vantor",
    TIRSA_API_COPYRIGHT,
    TIRSA_DOTTED(TIRSA_API_VERSION_MAJOR, TIRSA_API_VERSION_MINOR, TIRSA_API_VERSION_PATCH,
                 TIRSA_API_VERSION_FOURTH),
    TIRSA_DOTTED(TIRSA_API_VERSION_MAJOR, TIRSA_API_VERSION_MINOR, TIRSA_API_VERSION_PATCH,
                 TIRSA_API_BUILDNUM),
    sizeof(MODULE_ATTRIBUTES) / sizeof(MODULE_ATTRIBUTES[0]),
    MODULE_ATTRIBUTES,
};

}  // namespace

extern "C" const BexlImageInfo_t* get_tirsa_image_info()
{
    return &MODULE_IMAGE_INFO;
}

namespace com::vantor::pelk::tirsa::api {

const BexlImageInfo_t* GetImageInfo()
{
    return &MODULE_IMAGE_INFO;
}

}  // namespace com::vantor::pelk::tirsa::api
