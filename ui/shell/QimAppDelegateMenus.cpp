#include "ui/shell/QimAppDelegate.h"

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"

void QimAppDelegate::MakeApplicationMenu() {}
void QimAppDelegate::OnInitPreSysMenu() {}
void QimAppDelegate::initFuncMenu() {}
void QimAppDelegate::dealTradeMenu() {}
void QimAppDelegate::menuClick(tk::CMenuItem* pItem) {
    (void)pItem;
}
void QimAppDelegate::OnQuitJyZh(tk::CMenuItem* pItem) {
    (void)pItem;
}
void QimAppDelegate::handleResult(tk::CAlert* pAlert, int nResult, int nTag) {
    (void)pAlert;
    (void)nResult;
    (void)nTag;
}
void QimAppDelegate::ProcesskeyDown(const tk::CEvent& event, int32_t nFlag) {
    (void)event;
    (void)nFlag;
}
