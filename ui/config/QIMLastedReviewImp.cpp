#include "ui/config/QIMLastedReviewImp.h"

#include <utility>

#include "base/clib/FolderTree.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/OwnStockEntry.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

QIMLastedReviewImp::QIMLastedReviewImp() : QIMLastedReviewImp(QimUtil::GetHomePath()) {}

QIMLastedReviewImp::QIMLastedReviewImp(std::string homePath) : m_homePath(std::move(homePath)) {
    if (m_homePath.empty()) return;
    if (auto list = qimcfg::ReadPlistFile(ListPath(), platform::ValueKind::kArray))
        m_array = list->DeepCopy();
}

CValue QIMLastedReviewImp::GetReviews() {
    TK_CHECK_MAIN_THREAD({});
    CValue copy = CValue::Array();
    for (size_t i = 0; i < m_array.Count(); ++i)
        copy.Append(m_array.At(i));
    return copy;
}

void QIMLastedReviewImp::Review(const CValue& entry) {
    TK_CHECK_MAIN_THREAD();
    if (!entry.IsDictionary()) return;
    // A longer list read from the file is left as long as it is.
    if (m_array.Count() == kMaxEntries) m_array.RemoveAt(kMaxEntries - 1);
    for (size_t i = m_array.Count(); i-- > 0;)
        if (qimcfg::SameSecurity(m_array.At(i), entry)) m_array.RemoveAt(i);
    m_array.InsertAt(0, entry);
    if (m_homePath.empty()) return;
    clibCreatePrivateDirectories((m_homePath + "user").c_str());
    qimcfg::WritePlistFile(ListPath(), m_array);
}
