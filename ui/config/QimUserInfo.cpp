/*
 * Carries the own-stock list between the local list file and a text file in the signed-in user's
 * folder. FlushUserZxgBlk reads the stored list from disk and writes it out through BlockText;
 * FlushUserZxgPlist goes the other way, through ParseBlock into the manager's ReplaceZXG. Both
 * take their folder from UserDir, so the id must be set first, and the export also needs the
 * folder to exist, which CreateUserDir sees to.
 */
#include "ui/config/QimUserInfo.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "SessionManager/AppInfo.h"
#include "base/clib/FolderTree.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QIMZXGProtocol.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bytes of the UTF-8 character that begins the text (1 for a byte that
// begins none).
size_t FirstCharBytes(std::string_view text) {
    // The text must not be empty; ParseBlock skips empty pieces before it gets here.
    const auto c = static_cast<unsigned char>(text[0]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return n;
}

// The code stays text, so the leading zeros of "000001" survive; only the market becomes a number.
CValue BlockEntry(int nTarget, std::string_view market, std::string_view code) {
    CValue entry = CValue::Dictionary();
    entry.Set("ZQCODE", CValue::Text(code));
    entry.Set("ZQSETCODE", CValue::Integer(qimcfg::TextInt32(market)));
    entry.Set("TARGET", CValue::Integer(nTarget));
    return entry;
}

}  // namespace

QimUserInfo::QimUserInfo() : QimUserInfo(QimUtil::GetHomePath(), QimUtil::GetUnZipPath()) {}

QimUserInfo::QimUserInfo(std::string home, std::string unzipPath)
    : m_strHome(std::move(home)), m_strUnzipPath(std::move(unzipPath)) {}

std::optional<std::string> QimUserInfo::UserDir() const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_strQimid || m_strQimid->empty() || m_strHome.empty()) return std::nullopt;
    // The name is built from a C string, which would end at an inner NUL and let two different ids
    // share a folder.
    if (m_strQimid->find('\0') != std::string::npos) return std::nullopt;
    const TClibStr name = qim::mobile::UserFolderName(m_strQimid->c_str());
    if (name.GetLength() == 0) return std::nullopt;
    std::string home = m_strHome;
    if (home.back() == '/') home.pop_back();
    return home + "/user/user_" + name.Str();
}

bool QimUserInfo::CreateUserDir() {
    TK_CHECK_MAIN_THREAD({});
    const std::optional<std::string> dir = UserDir();
    if (!dir) return false;
    struct stat st {};
    // lstat does not follow links, so even a dangling link at this path counts as existing.
    if (lstat(dir->c_str(), &st) == 0) return false;
    clibCreatePrivateDirectories(dir->c_str());
    return IsFolder(*dir);
}

std::string QimUserInfo::BlockText(const CValue& list) {
    std::string text;
    for (size_t i = 0; i < list.Count(); ++i) {
        const CValue& entry = list.At(i);
        if (!entry.IsDictionary()) continue;
        const CValue& code = entry.Get("ZQCODE");
        text += std::to_string(qimcfg::EntryInt32(entry.Get("ZQSETCODE")));
        // Only a "TARGET" of exactly 1 gets the mark; another value is read back as 0.
        if (qimcfg::EntryInteger(entry.Get("TARGET")) == 1) text += '#';
        if (code.Kind() == platform::ValueKind::kText) text += code.AsText();
        text += "\r\n";
    }
    return text;
}

CValue QimUserInfo::ParseBlock(std::string_view text) {
    CValue list = CValue::Array();
    while (!text.empty()) {
        const size_t nEnd = text.find("\r\n");
        const std::string_view piece = text.substr(0, nEnd);
        // A last line without CR LF is still taken, and the text then becomes empty, which ends
        // the loop.
        text = nEnd == std::string_view::npos ? std::string_view() : text.substr(nEnd + 2);
        if (piece.empty()) continue;
        const size_t nHash = piece.find('#');
        // Exactly one "#" splits the line: "0#000001" gives market 0, code "000001". With none,
        // the first character is the market: "1600000" gives market 1, code "600000".
        if (nHash != std::string_view::npos &&
            piece.find('#', nHash + 1) == std::string_view::npos) {
            list.Append(BlockEntry(1, piece.substr(0, nHash), piece.substr(nHash + 1)));
        } else {
            const size_t nFirst = FirstCharBytes(piece);
            list.Append(BlockEntry(0, piece.substr(0, nFirst), piece.substr(nFirst)));
        }
    }
    return list;
}

bool QimUserInfo::FlushUserZxgBlk() {
    TK_CHECK_MAIN_THREAD({});
    const std::optional<std::string> dir = UserDir();
    if (!dir || !IsFolder(*dir)) return false;
    // Stays empty when the list file can't be read, so the block file is then emptied too.
    CValue list = CValue::Array();
    if (!m_strUnzipPath.empty()) {
        if (auto read = qimcfg::ReadPlistFile(m_strUnzipPath + "zxg_local.plist",
                                              platform::ValueKind::kArray))
            list = *read;
    }
    return qimcfg::WriteFileAtomic(*dir + "/zxg.blk", BlockText(list));
}

bool QimUserInfo::FlushUserZxgPlist(QIMZXGProtocol* pManager) {
    TK_CHECK_MAIN_THREAD({});
    const std::optional<std::string> dir = UserDir();
    if (!dir || pManager == nullptr) return false;
    const std::optional<std::string> text = qimcfg::ReadFileText(*dir + "/zxg.blk");
    // Text that is not UTF-8 reads as empty.
    if (!text || !platform::IsValidUtf8(*text)) return false;
    const CValue list = ParseBlock(*text);
    // An empty block file leaves the manager's list as it is instead of clearing it.
    if (list.Count() == 0) return false;
    return pManager->ReplaceZXG(list);
}
