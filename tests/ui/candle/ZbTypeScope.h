// The hub's stored indicator choices (each pane's default per breed, the
// common lists), put back when the scope ends: a case that switches a
// pane's indicator stores it there, and all cases of the binary share the
// hub. The file follows with the next store; it is read when a hub is made.
#pragma once

#include <memory>
#include <utility>

#include "platform/Value.h"
#include "ui/config/ZbxxInfo.h"

class ZbTypeScope {
public:
    explicit ZbTypeScope(std::shared_ptr<ZbxxInfo> pZbxx) : m_pZbxx(std::move(pZbxx)) {
        if (m_pZbxx) m_saved = m_pZbxx->zbtypeDicts().DeepCopy();
    }
    ~ZbTypeScope() {
        if (m_pZbxx) m_pZbxx->setZbtypeDicts(std::move(m_saved));
    }
    ZbTypeScope(const ZbTypeScope&) = delete;
    ZbTypeScope& operator=(const ZbTypeScope&) = delete;

private:
    std::shared_ptr<ZbxxInfo> m_pZbxx;
    platform::CValue m_saved;
};
