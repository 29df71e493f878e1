#include "ui/shell/QimBuildStamp.h"

namespace {

// Both pairs read one text, so they agree to the second.
constexpr const char kBuildStamp[] = __DATE__ " " __TIME__;

}  // namespace

double QimBuildStampNumber() {
    return 0;
}

const char* QimBuildStampString() {
    return kBuildStamp;
}

double WfAppStoreWindowBuildStampNumber() {
    return 0;
}

const char* WfAppStoreWindowBuildStampString() {
    return kBuildStamp;
}
