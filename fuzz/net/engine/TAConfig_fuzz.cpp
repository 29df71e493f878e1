// Configuration texts: an engine is made from any text and released; what
// the text cannot say leaves the defaults.
#include <cstdint>
#include <string>

#include "net/engine/TAEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    qim::verav::IEngine* pFacade =
        CTAEngine::CreateInstance(text.c_str(), static_cast<int>(text.size()), "", "");
    if (pFacade == nullptr) return 0;
    std::string update = text;
    pFacade->Set("ConfigXml", update.c_str(), static_cast<int>(update.size()));
    pFacade->Release();
    return 0;
}
