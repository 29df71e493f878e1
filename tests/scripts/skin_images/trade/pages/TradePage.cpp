// A trade page with an application image and a group from elsewhere.
void TradePage::Load() {
    m_cell = QimNSExtendedImage::QimimageNamed("cell.png");
    m_mark = m_pServices->GetQimSkinImg2(GroupName(), "trade_mark");
}
