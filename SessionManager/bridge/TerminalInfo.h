// The terminal information that logins carry: the machine's facts collected
// once per process (platform/desktop/TerminalSources.h reads them from the
// system's files below a file root), the JSON item list handed to a
// session's engine client, and the "5;" and "7;" layouts. The collectors
// keep the names the bridge's callers know; they are class members here so
// that the bridge object itself stays small. Main thread, like the bridge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qim::mobile {
struct SCoreBridgeHooks;
}

namespace qim::bridge {

class TerminalInfo {
public:
    // The root every collector reads below ("/" by default); tests point it
    // at a fixture folder. The per-process values are kept per root.
    static void SetFileRoot(const std::string& root);
    static const std::string& FileRoot();
    // Drops the values kept for the roots, so that the next builder call
    // collects again (benchmarks of the first call).
    static void ForgetCollectedValues();

    static std::string getip();
    static std::string GetInterNetIp();
    static std::string GetMacIMEI2();
    static std::string GetUserName();
    static int32_t GetMemSize();
    static std::string GetHardDiskSerial2();
    static std::string GetFileSystem() { return {}; }
    static float GetHDDSize();
    static std::string macaddress();
    static std::string GetHardUUid();
    static std::string GetHardSerial();
    // The build date as "YYYY-MM-DD" (from a compiler date text such as
    // "Dec  5 2026"); the time after a space for GetCompileTime.
    static std::string GetCompileDate2();
    static std::string GetCompileTime();
    static std::string CompileDateFrom(const char* pszDate);

    // The builder: flag 0 the "5;" layout, 1 the "7;" layout, 2 and 3 the
    // session's own text, any other "verav". The item list is handed to
    // the session's engine client whatever the flag.
    static std::string GetMachineInfo(const std::string& strPhone, const std::string& strUdid,
                                      const std::string& strToken, const std::string& strQsbs,
                                      const std::string& strVer, const std::string& strBuildVer,
                                      int32_t nFlag, uint64_t nSession);

    // Clears broken GBK characters in place; always true.
    static bool cleanHalfCharacter(char* pBuffer, size_t nLength);

    // The parts of the builder that read the session's text E (29 fields
    // separated by ";"): the de-duplicated list of field nField without
    // the dropped value and "" (empty with fewer fields), and the port text.
    static std::string ListOfField(const std::vector<std::string>& e, size_t nField,
                                   const char* pszDrop);
    static std::string PortText(const std::vector<std::string>& e);
    // The JSON item list (UTF-8) of the collected values.
    struct Items {
        std::string strUserName;
        int32_t nMemGiB = 0;
        std::string strCpuBrand;
        uint32_t nCpuCount = 0;
        std::string strCpuId;
        std::string strOsType;
        std::string strOsVersion;
        std::string strIp;
        std::string strMacs;
        std::string strDiskSerial;
        std::string strUuid;
        std::string strFileSystem;
        float fDiskGiB = 0.0f;
        std::string strSerial;
        std::string strBundle;
    };
    static std::string ItemList(const Items& items);
};

// The core's hooks of the terminal information: the internet address of a
// session type, the build date and the builder (texts in GB18030).
void InstallTerminalInfoHooks(qim::mobile::SCoreBridgeHooks* pHooks);

}  // namespace qim::bridge
