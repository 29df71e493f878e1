// QimWndDelegate: the page that owns a shared window runner's content. It
// is told OnCloseWindowController when it loses the window: when the window
// closes, or when another page takes the window over.
//
// A runner does not keep its page alive, and a page may go while it holds
// a window; the runner then forgets it instead of calling it. For that each
// page carries a token that lives exactly as long as the page (a copy gets
// a token of its own).
#pragma once

#include <memory>

class QimWndDelegate {
public:
    virtual void OnCloseWindowController() = 0;

    // Alive while the page lives; runners hold it weakly.
    std::weak_ptr<const char> LifeToken() const { return m_pLife; }

protected:
    QimWndDelegate() = default;
    QimWndDelegate(const QimWndDelegate&) {}
    QimWndDelegate& operator=(const QimWndDelegate&) { return *this; }
    virtual ~QimWndDelegate() = default;

private:
    std::shared_ptr<const char> m_pLife = std::make_shared<const char>('\0');
};
