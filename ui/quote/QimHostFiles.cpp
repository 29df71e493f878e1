#include "ui/quote/QimHostFiles.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "ui/quote/QimBytes.h"

namespace qimhostfile {

FileInfoAnswer ReadFileInfo(std::span<const uint8_t> body) {
    FileInfoAnswer a;
    a.nLength = QimReadI32(body, 4);
    a.nDigestFlag = QimReadU8(body, 8);
    for (size_t i = 9; i < body.size() && body[i] != 0; ++i)
        a.strDigest.push_back(static_cast<char>(body[i]));
    return a;
}

FilePartAnswer ReadFilePart(std::span<const uint8_t> body) {
    FilePartAnswer a;
    const int32_t nResult = QimReadI32(body, 0);
    const int32_t nLength = QimReadI32(body, 4);
    if (nResult != 1 || body.size() < 8 || nLength < 0) return a;
    if (!QimRangeFits(body.size(), {8, static_cast<size_t>(nLength)})) return a;
    a.bytes.assign(reinterpret_cast<const char*>(body.data()) + 8, static_cast<size_t>(nLength));
    a.bOk = true;
    return a;
}

std::vector<uint8_t> FileLenReq(const std::string& strFile) {
    if (strFile.size() >= kFileNameField) return {};
    std::vector<uint8_t> out(6 + kFileNameField, 0);
    QimPutU16(out, 0, kFuncFileInfo);
    memcpy(out.data() + 6, strFile.data(), strFile.size());
    return out;
}

std::vector<uint8_t> FilePartReq(const std::string& strFile, uint32_t nPos, uint32_t nWant) {
    if (strFile.size() >= kFileNameField) return {};
    std::vector<uint8_t> out(14 + kFileNameField, 0);
    QimPutU16(out, 0, kFuncFilePart);
    QimPutU32(out, 2, 1);
    QimPutU32(out, 6, nPos);
    QimPutU32(out, 10, nWant);
    memcpy(out.data() + 14, strFile.data(), strFile.size());
    return out;
}

bool IsCurrentFile(const std::string& strPath, const FileInfoAnswer& info,
                   const std::function<std::string(const std::string&)>& fnMd5) {
    if (info.nLength < 0) return false;
    struct stat st {};
    if (stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != info.nLength ||
        !std::ifstream(strPath, std::ios::binary).good())
        return false;
    return info.nDigestFlag == 0 || info.strDigest.empty() || info.strDigest == fnMd5(strPath);
}

bool CHostFileFetch::Start(int32_t nLength) {
    Clear();
    if (nLength <= 0 || nLength > kFileLenMax) return false;
    m_bActive = true;
    m_nLeft = static_cast<uint32_t>(nLength);
    m_data.reserve(m_nLeft + size_t{1});
    return true;
}

CHostFileFetch::EStep CHostFileFetch::Take(std::span<const uint8_t> body) {
    if (!m_bActive) {
        Clear();
        return EStep::kMalformed;
    }
    const FilePartAnswer a = ReadFilePart(body);
    if (!a.bOk) {
        Clear();
        return EStep::kFailed;
    }
    // More than is due, or nothing while some is due: the remainder would
    // never reach 0.
    if (a.bytes.size() > m_nLeft || a.bytes.empty()) {
        Clear();
        return EStep::kMalformed;
    }
    m_nLeft -= static_cast<uint32_t>(a.bytes.size());
    m_data.insert(m_data.end(), a.bytes.begin(), a.bytes.end());
    if (m_nLeft != 0) return EStep::kMore;
    m_bActive = false;
    return EStep::kDone;
}

void CHostFileFetch::Clear() {
    m_bActive = false;
    m_nLeft = 0;
    m_data.clear();
    m_data.shrink_to_fit();
}

}  // namespace qimhostfile
