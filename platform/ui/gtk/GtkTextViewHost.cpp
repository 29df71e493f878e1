// Text views as GtkTextView widgets (in a scrolled window) placed over their
// toolkit views; temporary colours are tags of the buffer.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkKeys.h"
#include "platform/ui/gtk/GtkWindowHost.h"

namespace tk {

namespace {

// Keeps a GtkTextView and its toolkit view in step in both directions. Calls from the toolkit view
// change the buffer with m_bSyncing set, so that the signals they raise are not reported back;
// changes by the user arrive through the same signals with the flag clear and go to the view
// through Sync. The widget moves into the overlay of whichever window holds the view, and the
// overlay asks this host for its rectangle.
class CGtkTextViewHost : public ITextViewHost {
public:
    explicit CGtkTextViewHost(CTextView* pView) : m_pView(pView) {
        // Sinking the floating reference makes it ours, so the widget outlives its removal from an
        // overlay and can be put into another one.
        m_pScroll = GTK_WIDGET(g_object_ref_sink(gtk_scrolled_window_new()));
        m_pText = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_pText), GTK_WRAP_WORD_CHAR);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(m_pScroll), m_pText);
        m_pBuffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_pText));
        g_signal_connect(m_pBuffer, "changed", G_CALLBACK(BufferChanged), this);
        g_signal_connect(m_pBuffer, "mark-set", G_CALLBACK(MarkSet), this);
        GtkEventController* pKeys = gtk_event_controller_key_new();
        g_signal_connect(pKeys, "key-released", G_CALLBACK(KeyReleased), this);
        gtk_widget_add_controller(m_pText, pKeys);
        GtkEventController* pFocus = gtk_event_controller_focus_new();
        g_signal_connect(pFocus, "enter", G_CALLBACK(FocusEntered), this);
        gtk_widget_add_controller(m_pText, pFocus);
        m_pCss = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(m_pText),
                                       GTK_STYLE_PROVIDER(m_pCss),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // Stays hidden until Place gives it a rectangle and a visibility.
        gtk_widget_set_visible(m_pScroll, FALSE);
    }

    ~CGtkTextViewHost() override {
        // The handlers carry a bare pointer to this host, so they are cut before anything is torn
        // down. Unparent comes next because it still needs m_pScroll.
        g_signal_handlers_disconnect_by_data(m_pBuffer, this);
        Unparent();
        g_object_unref(m_pCss);
        g_object_unref(m_pScroll);
    }

    void SetText(const std::string& strUtf8) override {
        // GTK emits "changed" and "mark-set" from inside this call, so the flag has to be up
        // before it; otherwise Sync would report the view's own text back to it.
        m_bSyncing = true;
        gtk_text_buffer_set_text(m_pBuffer, strUtf8.c_str(), int(strUtf8.size()));
        m_bSyncing = false;
    }

    void SetSelection(CTextRange range) override {
        GtkTextIter a, b;
        // GTK takes these as character offsets and puts one past the end of the text at the end,
        // so a range that is too long is cut short.
        gtk_text_buffer_get_iter_at_offset(m_pBuffer, &a, int(range.nLocation));
        gtk_text_buffer_get_iter_at_offset(m_pBuffer, &b, int(range.End()));
        m_bSyncing = true;
        // The insertion mark comes first, then the selection bound: a range at 3 of length 4 puts
        // the caret at 7 and the bound at 3.
        gtk_text_buffer_select_range(m_pBuffer, &b, &a);  // the caret at the range's end
        m_bSyncing = false;
    }

    void SetTemporaryColors(const std::vector<CColoredRange>& colors) override {
        m_bSyncing = true;
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(m_pBuffer, &start, &end);
        // Each call replaces all the colours of the one before. The tags stay in the buffer's
        // table for reuse. Where ranges overlap, the tag created later wins, since GTK ranks tags
        // by their entry into the table and not by when they were applied.
        for (auto& [key, pTag] : m_tags)
            gtk_text_buffer_remove_tag(m_pBuffer, pTag, &start, &end);
        for (const CColoredRange& c : colors) {
            GtkTextIter a, b;
            gtk_text_buffer_get_iter_at_offset(m_pBuffer, &a, int(c.range.nLocation));
            gtk_text_buffer_get_iter_at_offset(m_pBuffer, &b, int(c.range.End()));
            gtk_text_buffer_apply_tag(m_pBuffer, Tag(c.color), &a, &b);
        }
        m_bSyncing = false;
    }

    void SetStyle(const CFontDesc& font, const CColor& text, const CColor& background,
                  bool bEditable) override {
        gtk_text_view_set_editable(GTK_TEXT_VIEW(m_pText), bEditable);
        gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(m_pText), bEditable);
        std::string strFamily;
        // The family goes between quotes in the style sheet, so characters that could end the
        // string or the rule are left out: My"Font; becomes MyFont.
        for (char ch : font.ResolvedFamily())
            if (ch != '"' && ch != '\\' && ch != ';' && ch != '}') strFamily += ch;
        char sz[512];
        std::snprintf(sz, sizeof sz,
                      "textview { font-family: \"%s\"; font-size: %.2fpx; font-weight: %s; "
                      "color: %s; } textview text { background-color: %s; }",
                      strFamily.c_str(), font.size, font.bold ? "bold" : "normal",
                      Css(text).c_str(), Css(background).c_str());
        // Loading replaces the provider's former rules, so styles do not pile up over repeated
        // calls.
        gtk_css_provider_load_from_data(m_pCss, sz, -1);
    }

    // Gaining focus also runs FocusEntered, which does nothing if the view is first responder
    // already.
    void Focus() override { gtk_widget_grab_focus(m_pText); }

    void Place(const CRect& rWindow, bool bVisible) override {
        CWindow* pWindow = m_pView->Window();
        CGtkWindowHost* pHost = CGtkWindowHost::Of(pWindow);
        GtkWidget* pOverlay = pHost ? pHost->Overlay() : nullptr;
        // The view may have changed windows or left its window since the last call. The widget
        // leaves its old overlay first, as a GTK widget can have only one parent.
        if (gtk_widget_get_parent(m_pScroll) != pOverlay) Unparent();
        if (!pOverlay) return;
        if (gtk_widget_get_parent(m_pScroll) != pOverlay) {
            gtk_overlay_add_overlay(GTK_OVERLAY(pOverlay), m_pScroll);
            g_signal_connect(pOverlay, "get-child-position", G_CALLBACK(ChildPosition), this);
        }
        // The toolkit measures from the bottom and GTK from the top: in content 600 high, a
        // rectangle from 100 to 140 has its top at 600 - 140 = 460.
        double fTop = pWindow->ContentSize().height - rWindow.MaxY();
        int x0 = int(std::lround(rWindow.MinX())), y0 = int(std::lround(fTop));
        // The edges are rounded, not the size, so that neighbours sharing an edge meet without a
        // gap: 10.4 to 20.6 becomes 10 to 21, 11 wide, where rounding the width 10.2 would give
        // 10. Width and height are at least 1.
        m_place = {x0, y0, std::max(1, int(std::lround(rWindow.MaxX())) - x0),
                   std::max(1, int(std::lround(fTop + rWindow.Height())) - y0)};
        gtk_widget_set_visible(m_pScroll, bVisible);
        // Makes the overlay ask ChildPosition again; a new m_place alone would move nothing.
        gtk_widget_queue_allocate(pOverlay);
    }

private:
    // Channels are scaled to 0 to 255 and rounded, so 0.5 gives 128; alpha keeps three decimals.
    static std::string Css(const CColor& c) {
        char sz[64];
        std::snprintf(sz, sizeof sz, "rgba(%d,%d,%d,%.3f)", int(std::lround(c.r * 255)),
                      int(std::lround(c.g * 255)), int(std::lround(c.b * 255)), c.a);
        return sz;
    }

    // One tag per colour, made on first use.
    GtkTextTag* Tag(const CColor& c) {
        // The CSS text is the key, so colours that differ by less than its rounding share the tag
        // made for the first of them.
        std::string key = Css(c);
        auto it = m_tags.find(key);
        if (it != m_tags.end()) return it->second;
        GdkRGBA rgba{float(c.r), float(c.g), float(c.b), float(c.a)};
        GtkTextTag* p = gtk_text_buffer_create_tag(m_pBuffer, nullptr, "foreground-rgba", &rgba,
                                                   nullptr);  // owned by the buffer's table
        m_tags.emplace(key, p);
        return p;
    }

    // Brings the toolkit view up to the buffer: its text, then its selection
    // (GTK moves the marks and reports the change in either order).
    void Sync() {
        if (m_bSyncing) return;
        // The calls below may drop the last other reference to the view, and with it this host,
        // which the view owns.
        TRef<CTextView> keep(m_pView);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(m_pBuffer, &start, &end);
        char* psz = gtk_text_buffer_get_text(m_pBuffer, &start, &end, TRUE);
        std::string strText = psz ? psz : "";
        g_free(psz);
        // A mere caret move gets here too, so the text is compared first and the view hears only
        // of real changes.
        if (strText != m_pView->String()) m_pView->HostTextChanged(strText);
        GtkTextIter a, b;
        // Fetched after HostTextChanged, which may have set the text again and made older
        // iterators invalid. The bounds come in ascending order whichever way the user selected: 5
        // to 9 gives location 5, length 4, and a bare caret gives length 0.
        gtk_text_buffer_get_selection_bounds(m_pBuffer, &a, &b);
        int nFrom = gtk_text_iter_get_offset(&a), nTo = gtk_text_iter_get_offset(&b);
        m_pView->HostSelected({size_t(nFrom), size_t(nTo - nFrom)});
    }

    static void BufferChanged(GtkTextBuffer*, gpointer p) {
        static_cast<CGtkTextViewHost*>(p)->Sync();
    }

    static void MarkSet(GtkTextBuffer* b, GtkTextIter*, GtkTextMark* m, gpointer p) {
        // The buffer reports other marks as well; only the caret and the selection's other end
        // make up the selection.
        if (m == gtk_text_buffer_get_insert(b) || m == gtk_text_buffer_get_selection_bound(b))
            static_cast<CGtkTextViewHost*>(p)->Sync();
    }

    static void KeyReleased(GtkEventControllerKey*, guint nKeyval, guint, GdkModifierType state,
                            gpointer p) {
        auto* self = static_cast<CGtkTextViewHost*>(p);
        CEvent e;
        e.nType = kEventKeyUp;
        e.pWindow = self->m_pView->Window();
        e.nKeyCode = KeyCodeForKeyval(nKeyval);
        e.nFlags = FlagsForState(unsigned(state), nKeyval);
        e.strCharacters = CharactersForKeyval(nKeyval);
        e.strCharactersIgnoringModifiers = e.strCharacters;
        e.fTimestamp = CRunLoop::Main().Now();
        // The view's key handler may release the view, so it is held until the call returns.
        TRef<CTextView> keep(self->m_pView);
        self->m_pView->KeyUp(e);
    }

    // A click into the native view makes the toolkit view first responder
    // too, so that the window's other inputs end their editing.
    static void FocusEntered(GtkEventControllerFocus*, gpointer p) {
        auto* self = static_cast<CGtkTextViewHost*>(p);
        CWindow* pWindow = self->m_pView->Window();
        // Also ends the round trip when the toolkit view took first responder itself and then
        // called Focus.
        if (!pWindow || pWindow->FirstResponder() == self->m_pView) return;
        TRef<CTextView> keep(self->m_pView);
        pWindow->MakeFirstResponder(self->m_pView);
    }

    static gboolean ChildPosition(GtkOverlay*, GtkWidget* pChild, GdkRectangle* pAllocation,
                                  gpointer p) {
        auto* self = static_cast<CGtkTextViewHost*>(p);
        // The signal comes for the overlay's other children too; FALSE leaves their placing to
        // other handlers or to GTK.
        if (pChild != self->m_pScroll) return FALSE;
        *pAllocation = self->m_place;
        return TRUE;
    }

    void Unparent() {
        GtkWidget* pParent = gtk_widget_get_parent(m_pScroll);
        if (!pParent) return;
        // Place connects a handler with each overlay it enters. Left connected, the old overlay
        // would go on calling this host, even after its end.
        g_signal_handlers_disconnect_by_data(pParent, this);
        gtk_overlay_remove_overlay(GTK_OVERLAY(pParent), m_pScroll);
    }

    CTextView* m_pView;                         // not owned; owns this host
    GtkWidget* m_pScroll;                       // a reference of ours; holds m_pText
    GtkWidget* m_pText;                         // the scrolled window's child
    GtkTextBuffer* m_pBuffer;                   // the text view's
    GtkCssProvider* m_pCss;                     // ours
    std::map<std::string, GtkTextTag*> m_tags;  // by colour; the buffer's
    GdkRectangle m_place{0, 0, 1, 1};
    // Signals raised while this is set are ignored by Sync.
    bool m_bSyncing = false;  // the change comes from the toolkit view
};

}  // namespace

std::unique_ptr<ITextViewHost> CGtkBackend::CreateTextViewHost(CTextView* pView) {
    return std::make_unique<CGtkTextViewHost>(pView);
}

}  // namespace tk
