// A page whose images come from the skin: one group as a constant.
namespace {
constexpr const char* kGroup = "QimCore";
}  // namespace

void ChartPage::Load() {
    m_up = m_pServices->GetQimSkinImg2(kGroup, "chart_up");
    m_addGroupButtonImage =
        m_pServicesOfThisPageAndItsGroupBar->GetQimSkinImg2("NavBar", "nav_add");
    // GetQimSkinImg2("QimCore", "only_in_a_comment") is no look-up.
    m_down = m_pServices->GetQimSkinImg2(kGroup, "chart_down");
}
