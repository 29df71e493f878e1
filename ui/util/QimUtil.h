// QimUtil: class operations the interface uses everywhere (no instances).
// Here: the data folders, the bound phone number, the device and system
// queries, the simplified-to-traditional conversion of shown texts, market
// descriptions and the security-code tests.
//
// Folders (read from the environment on every call):
//   cache root  GetUnZipPath  "<data root><app>/": the data root is
//               clibGetDataRoot when set, else the XDG data home
//               (platform::GetUserDataDir); <app> is clibGetAppName, "qim"
//               when unset. The folder holds the user's data, so it is never
//               the cache folder, which the desktop may empty.
//   home        GetHomePath   cache root + "home/"
//   skins       GetSkinPath   home + "skin" (flag set) or
//                             <executable folder> + "/home/skin"
//   web pages   GetWebPath    home + "webApp/app" or
//                             <executable folder> + "/home/webApp/app"
//   documents   GetAppDocumentsPath  the user's documents folder
//               (platform::GetUserDocumentsDir) + <app> + "/": the one
//               documents folder of the program, which never writes loose
//               files into the user's own documents folder.
//   resources   GetResourcePath  the program's own resources (the build
//               copies them beside the executable): $QIM_RESOURCE_DIR when
//               set and not empty, else <executable folder> + "/resources/".
//
// Threads: the use-home-folder flag, the traditional-Chinese flag and the
// skin state are set at start-up (the skin state also when the user changes
// the skin) on the main thread and read anywhere. The conversion
// dictionary is loaded once under a once-only guard and only read after;
// the market-name table is constant. Everything else works on the caller's
// data, so any thread may call it.
//
// clang-format off
// Selector                                Method
// GetUnZipPath, GetHomePath               GetUnZipPath, GetHomePath
// GetSkinPath, GetWebPath                 GetSkinPath, GetWebPath
// SetUseDocumentPath:, CreatePath:        SetUseDocumentPath, CreatePath
// GetBindPhone                            GetBindPhone
// SetSkinScheme:, GetSkinScheme           SetSkinScheme, GetSkinScheme
// SetSkinCfg:, GetAllSkinCfg              SetSkinCfg, GetAllSkinCfg
// GetSkinCfg:                             GetSkinCfg
// getSysInfo2:, iphoneType                getSysInfo2, iphoneType
// getWifiName, GetUUID                    getWifiName, GetUUID
// GetMacOSSystemVersion, GetHQSession2    GetMacOSSystemVersion, GetHQSession2
// InitJTFTDict, JT2FT:, F:                InitJTFTDict, JT2FT, F
// SetFTFlag:, GetFTFlag                   SetFTFlag, GetFTFlag
// GetMarketDes:Setcode:                   GetMarketDes
// IsABzs:Setcode:, IsZs:Setcode:          IsABzs, IsZs
// IsGzZs:Setcode:                         IsGzZs
// IsSHZSAg:Setcode:, IsSHZSBg:Setcode:    IsSHZSAg, IsSHZSBg
// IsGgSetCode:, IsABGG:Setcode:           IsGgSetCode, IsABGG
// IsABGG2:, GetSetcode:Setcode:           IsABGG2, GetSetcode
// WriteFileAsGBK:Content:                 WriteFileAsGBK
// GetGBKStr:Buf:BufSize:                  GetGBKStr
// GetRunParamValue:RunParam:              GetRunParamValue
// Copy2Dict:TargetKey:SourceDict:TargetDict:  Copy2Dict
// DPYDTransform:                          DPYDTransform
// FormatAccountTitle:FirstShow:StarLengh: FormatAccountTitle
// transform:MandarinLatin:Marks:          transform
// isPhoneNum:                             isPhoneNum
// clang-format on
#pragma once

// The value tree (platform/Value.h), taken and given by the dictionary
// operations below.
namespace platform {
class CValue;
}  // namespace platform

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "ui/util/QimColorCfg.h"

class QimUtil {
public:
    QimUtil() = delete;

    // --- Folders -------------------------------------------------------------
    // Each ends in "/" (the skin and web folders do not); empty when no
    // data folder is known.
    static std::string GetUnZipPath();
    static std::string GetHomePath();
    static std::string GetSkinPath();
    static std::string GetWebPath();
    static std::string GetAppDocumentsPath();
    static std::string GetResourcePath();
    // The use-home-folder flag (set at start): the skin and web folders lie
    // in the home folder, else beside the executable.
    static void SetUseDocumentPath(uint8_t bUse);
    // True only when the path is not empty, did not exist, and was made with
    // its missing parents.
    static uint8_t CreatePath(const std::string& path);

    // The "bindphone" text of "controllercustomsetting_userdata.plist" in the
    // program's documents folder; "" when the file or the key is missing.
    static std::string GetBindPhone();

    // --- Skins ------------------------------------------------------------------
    // The current skin's scheme number (1 until set), kept in 32 bits.
    static void SetSkinScheme(uint64_t nScheme);
    static uint64_t GetSkinScheme();
    // The installed skins, one description each, as the interface
    // configuration lists them; SetSkinCfg keeps a copy.
    static void SetSkinCfg(const std::vector<QimColorCfg>& list);
    static std::vector<QimColorCfg> GetAllSkinCfg();
    // The description at the index; none when the index is not below the
    // count.
    static std::optional<QimColorCfg> GetSkinCfg(uint64_t nIndex);

    // --- Device and system ----------------------------------------------------
    // uname's system name (1), release (2) or host name (10); "" otherwise.
    static std::string getSysInfo2(uint32_t nSelector);
    // The model name of the machine name ("iPhoneSimulator" for "x86_64"
    // and "i386"); an unknown name without "|" and ";"; "unknow" for none.
    static std::string iphoneType();
    static std::string getWifiName();      // "unknown"
    static std::string GetUUID();          // "MACUUID"
    static float GetMacOSSystemVersion();  // 10.0
    static int64_t GetHQSession2();        // 0

    // --- Simplified to traditional Chinese -----------------------------------
    // Loads the dictionary once per process: "misc/FT2JT.dat" of the home
    // folder, else "FT2JT.dat" beside the executable. Conflicting lines keep
    // the first entry and are reported on standard output.
    static void InitJTFTDict();
    // The text with every simplified character the dictionary knows made
    // traditional; none for an empty text or one GBK cannot hold.
    static std::optional<std::string> JT2FT(const std::string& text);
    static void SetFTFlag(uint8_t bFlag);
    static uint8_t GetFTFlag();
    // JT2FT of the text when the flag is set, else the text itself.
    static std::optional<std::string> F(const std::optional<std::string>& text);

    // --- Markets and codes ---------------------------------------------------
    // The market description of the code (UTF-8); none for an empty code or
    // description.
    static std::optional<std::string> GetMarketDes(const std::string& code, int64_t nSetcode);
    static uint8_t IsABzs(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsZs(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsGzZs(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsSHZSAg(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsSHZSBg(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsGgSetCode(int64_t nSetcode);
    static uint8_t IsABGG(const std::optional<std::string>& code, int64_t nSetcode);
    static uint8_t IsABGG2(const std::optional<std::string>& typeName);
    static int64_t GetSetcode(const std::string& code, int64_t nSetcode);

    // --- Files, texts and dictionaries (QimUtilTexts.cpp) --------------------
    // Replaces the file whole with the text in GBK and one line feed (a new
    // file gets mode 0600). True only when all of it was committed; false,
    // with the file left as it was, for an empty path or text, a text GBK
    // cannot hold whole, or a failed write.
    static uint8_t WriteFileAsGBK(const std::string& path, const std::string& content);
    // Zeroes the buffer and copies in at most nSize bytes of the text's GBK
    // form (up to the first character GBK lacks). The buffer is
    // zero-terminated only when that form is shorter than nSize.
    static void GetGBKStr(const std::string& text, char* pBuffer, uint64_t nSize);
    // The second part of the first ";"-separated item "key:value" (exactly
    // two ":"-parts, key compared exactly); none when no item matches.
    static std::optional<std::string> GetRunParamValue(const std::string& key,
                                                       const std::string& runParam);
    // Sets target[targetKey] to source[sourceKey] when the source dictionary
    // holds that key; otherwise the target is untouched.
    static void Copy2Dict(const std::string& sourceKey, const std::string& targetKey,
                          const platform::CValue& source, platform::CValue& target);
    // A new array of new dictionaries holding the signal fields of each
    // dictionary under their short keys ("BkType" -> "BT", ...); other keys
    // are dropped, and an entry that is no dictionary gives an empty one.
    static platform::CValue DPYDTransform(const platform::CValue& list);
    // The account with the first nFirstShow characters kept, then nStars
    // "*", then the rest after the stars (or the last k characters when the
    // broker setting "Frame"/"JYACCSTARLASTSHOW" gives 0 < k < length).
    // Characters are UTF-8 characters. An account shorter than nFirstShow
    // comes back as it is.
    static std::string FormatAccountTitle(const std::string& account, uint64_t nFirstShow,
                                          uint64_t nStars);
    // printf of the format and arguments, whole; empty when the format fails.
    static std::string FormatText(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
    // The text in pinyin with tone marks, then with the marks stripped; each
    // step is skipped when its flag asks for the reverse, which the
    // transliterator does not have.
    static std::string transform(const std::string& text, uint8_t bMandarinLatinReverse,
                                 uint8_t bMarksReverse);
    // True when the text holds nothing but decimal digits of any script
    // (also when empty).
    static uint8_t isPhoneNum(const std::string& text);
};

// Reads the lines of a conversion dictionary file ("FT2JT.dat": lines of a
// traditional and a simplified GBK character, then the line end) into the
// table of 65,536 entries, indexed by the simplified character. A line of
// fewer than five or more than seven bytes before its line feed is skipped;
// an entry already set keeps its first value, and the line's first four
// bytes are reported after "有冲突:" on pConflicts (NULL: not reported).
void ParseJTFTDict(const char* pData, size_t nSize, uint16_t* pTable, FILE* pConflicts);
