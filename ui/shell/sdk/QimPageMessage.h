// The page messages and the application notifications as constants: the
// keys of a message dictionary, the direction the shell's routing marks,
// the message types pages exchange, the keys of their values, and the
// names of the notifications the shell observes and posts.
//
// A message is a dictionary: "MSGTYPE" (text) names its type; its values
// stand under "PARAM0", "PARAM1" ... (up to eight from the page-script
// bridge) or under keys of their own ("WEBHEIGHT", "ZQCODE" ...).
// "KEY_MSG_DIRECTION" is set by the routing only, never by the page that
// makes a message.
#pragma once

#include <cstdint>
#include <string>

namespace qimmsg {

// --- Keys of every message --------------------------------------------------
inline constexpr const char* kMsgType = "MSGTYPE";
inline constexpr const char* kParam0 = "PARAM0";
inline constexpr const char* kParam1 = "PARAM1";
inline constexpr const char* kParam2 = "PARAM2";
inline constexpr const char* kParam3 = "PARAM3";
inline constexpr const char* kParam4 = "PARAM4";
inline constexpr const char* kParam5 = "PARAM5";
inline constexpr const char* kParam6 = "PARAM6";
inline constexpr const char* kParam7 = "PARAM7";
// How many numbered values the page-script bridge fills at most.
inline constexpr int32_t kMaxParams = 8;
// "PARAM<n>" for any n >= 0 (the routing does not limit it to kMaxParams).
std::string ParamKey(int32_t nIndex);

// --- Direction, set by the shell's routing ----------------------------------
inline constexpr const char* kKeyMsgDirection = "KEY_MSG_DIRECTION";
inline constexpr const char* kMsgDirectionConverge = "MSG_DIRECTION_CONVERGE";  // going up
inline constexpr const char* kMsgDirectionDeliver = "MSG_DIRECTION_DELIVER";    // going down

// --- Message types -------------------------------------------------------------
// PARAM0: dictionary with kZqCode, kZqSetCode, kZqName.
inline constexpr const char* kGgView = "GGVIEW";
inline constexpr const char* kResizeWeb = "ResizeWeb";       // kWebHeight
inline constexpr const char* kResetHeight = "RESET_HEIGHT";  // kHeight
inline constexpr const char* kZsfxtZoom = "ZSFXT_ZOOM";      // kFlag, kFlag2
inline constexpr const char* kZdhyhk = "MSG_ZDHYHK";         // kZqCode, kZqSetCode, kKcrq, kWtbh
inline constexpr const char* kGgmmpPrice = "GGMMP_PRICE";    // kZqCode, kZqSetCode, kWtjg
inline constexpr const char* kGgmmpBhxj = "GGMMP_BHXJ";      // the same
inline constexpr const char* kMmpZdx = "MMP_ZDX";            // the same
inline constexpr const char* kDisableGgScroll = "DISABLE_GG_SCROLL";
inline constexpr const char* kEnableGgScroll = "ENABLE_GG_SCROLL";
inline constexpr const char* kInitKline = "INIT_KLINE";
inline constexpr const char* kDragKline = "DRAG_KLINE";
inline constexpr const char* kGgZbShare = "GG_ZB_SHARE";
inline constexpr const char* kGgzxxq = "GGZXXQ";  // kZqCode, kZqSetCode
inline constexpr const char* kSdxCheckOk = "qimSDXCheckOK";
inline constexpr const char* kSdxCheckErr = "qimSDXCheckErr";

// --- Value keys of particular message types ---------------------------------------
inline constexpr const char* kZqCode = "ZQCODE";
inline constexpr const char* kZqSetCode = "ZQSETCODE";
inline constexpr const char* kZqName = "ZQNAME";
inline constexpr const char* kWebHeight = "WEBHEIGHT";
inline constexpr const char* kHeight = "HEIGHT";
inline constexpr const char* kFlag = "FLAG";
inline constexpr const char* kFlag2 = "FLAG2";
inline constexpr const char* kKcrq = "KCRQ";
inline constexpr const char* kWtbh = "WTBH";
inline constexpr const char* kWtjg = "WTJG";

}  // namespace qimmsg

// The application-wide notifications (NotificationCenter names).
namespace qimnote {

// --- Observed by the shell ----------------------------------------------------------
inline constexpr const char* kUnlockQuit = "MSG_UNLOCK_QUIT";      // OnQuitJy
inline constexpr const char* kUnlockCancel = "MSG_UNLOCK_CANCEL";  // OnCancelUnlock
inline constexpr const char* kUnlockOk = "MSG_UNLOCK_OK";          // trade pages, trade core
inline constexpr const char* kZhSortHa = "ACTION_ZHSORT_HA";
inline constexpr const char* kZhSortSa = "ACTION_ZHSORT_SA";
inline constexpr const char* kZhSortKc = "ACTION_ZHSORT_KC";
inline constexpr const char* kZhSortHs = "ACTION_ZHSORT_HS";
inline constexpr const char* kZhSortCy = "ACTION_ZHSORT_CY";
inline constexpr const char* kZhSortZx = "ACTION_ZHSORT_ZX";
inline constexpr const char* kZfbHa = "ACTION_ZFB_HA";
inline constexpr const char* kZfbSa = "ACTION_ZFB_SA";
inline constexpr const char* kZfbHs = "ACTION_ZFB_HS";
inline constexpr const char* kZfbZx = "ACTION_ZFB_ZX";
inline constexpr const char* kZfbCy = "ACTION_ZFB_CY";
inline constexpr const char* kZfbBk = "ACTION_ZFB_BK";
inline constexpr const char* kActionF10 = "ACTION_F10";  // observed and posted
inline constexpr const char* kActionHqDml = "ACTION_HQDML";

// --- Posted by the shell ------------------------------------------------------------------
inline constexpr const char* kJyLocked = "MSG_JY_LOCKED";
inline constexpr const char* kLoginQuit = "MSG_LOGIN_QUIT";
inline constexpr const char* kLoginOk = "MSG_LOGIN_OK";
inline constexpr const char* kPopupInfo = "MSG_POPUP_INFO";
inline constexpr const char* kHqEnter = "MSG_HQ_ENTER";
inline constexpr const char* kHqArrowUp = "MSG_HQ_ARROWUP";
inline constexpr const char* kHqArrowDown = "MSG_HQ_ARROWDOWN";
inline constexpr const char* kHqPageUp = "MSG_HQ_PAGEUP";
inline constexpr const char* kHqPageDown = "MSG_HQ_PAGEDOWN";
inline constexpr const char* kFxtInitUp = "MSG_FXT_INIT_UP";
inline constexpr const char* kFxtInitDown = "MSG_FXT_INIT_DOWN";

// --- Keys and texts of their objects and user information ------------------------------
// MSG_LOGIN_QUIT for one account: "1" when it was the active one of its kind.
inline constexpr const char* kCurFlag = "CURFLAG";
// MSG_FXT_INIT_UP / _DOWN: "1" up, "2" down.
inline constexpr const char* kArrowKey = "ARROWKEY";
// The object of MSG_LOGIN_QUIT when every account quit.
inline constexpr const char* kQuitAllAccountsText = "退出所有账户";

}  // namespace qimnote
