// The engine's error types and the codes and texts (GBK) that its jobs
// report in their error fields.
#pragma once

// Error types.
constexpr int kTAErrNone = 0;
constexpr int kTAErrServer = 4;  // an error answer of the server
constexpr int kTAErrClient = 7;  // a failure found on the client side

// Codes of error type 7.
constexpr int kTACodeCancelled = 10000;
constexpr int kTACodeNoTransaction = 10002;
constexpr int kTACodeTimedOut = 10001;
constexpr int kTACodeConnected = 10004;
constexpr int kTACodeNotConnected = 10005;
constexpr int kTACodeNotAllowed = 10006;  // also: a family the framing does not know
constexpr int kTACodeProtocolTooNew = 10007;
constexpr int kTACodeUnpack = 10013;
constexpr int kTACodeMalformed = 10014;
constexpr int kTACodeWrongServer = 10015;
constexpr int kTACodeInsecure = 10016;
constexpr int kTACodeTooLarge = 10018;
constexpr int kTACodeOptionTooLarge = 10019;
constexpr int kTACodeKeyExchange = 10017;
// A connection dropped because a job timed out while an answer packet was
// only partly received: its reading is out of step with the packets.
constexpr int kTACodeCutAnswer = 17007;

constexpr char kTATextCancelled[] = "\xd7\xf7\xd2\xb5\xd2\xd1\xc8\xa1\xcf\xfb";  // 作业已取消
constexpr char kTATextTimedOut[] = "\xd7\xf7\xd2\xb5\xd2\xd1\xb3\xac\xca\xb1";   // 作业已超时
constexpr char kTATextConnected[] =
    "\xc1\xac\xbd\xd3\xd2\xd1\xbe\xad\xbd\xa8\xc1\xa2";  // 连接已经建立
constexpr char kTATextNotConnected[] = "\xc1\xac\xbd\xd3\xce\xb4\xbd\xa8\xc1\xa2";  // 连接未建立
constexpr char kTATextNotAllowed[] =
    "\xb2\xbb\xd4\xca\xd0\xed\xb8\xc3\xb2\xd9\xd7\xf7\xa1\xa3";  // 不允许该操作。
constexpr char kTATextProtocolTooNew[] =
    "\xb4\xa6\xc0\xed\xb4\xed\xce\xf3,\xd0\xad\xd2\xe9\xb0\xe6\xb1\xbe\xcc\xab\xb8\xdf\xa1"
    "\xa3";  // 处理错误,协议版本太高。
constexpr char kTATextFrameTooNew[] =
    "\xb4\xa6\xc0\xed\xb4\xed\xce\xf3,\xbc\xdc\xb9\xb9\xb0\xe6\xb1\xbe\xcc\xab\xb8\xdf\xa1"
    "\xa3";  // 处理错误,架构版本太高。
constexpr char kTATextUnpack[] =
    "\xca\xfd\xbe\xdd\xbd\xe2\xb0\xfc\xb4\xed\xce\xf3\xa1\xa3";  // 数据解包错误。
constexpr char kTATextMalformed[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb8\xf1\xca\xbd\xb4\xed\xa1\xa3";  // 数据包格式错。
constexpr char kTATextWrongServer[] =
    "\xb4\xed\xce\xf3\xb5\xc4\xb7\xfe\xce\xf1\xc6\xf7\xa1\xa3";  // 错误的服务器。
constexpr char kTATextTooLarge[] = "\xb2\xce\xca\xfd\xcc\xab\xb4\xf3\xa1\xa3";  // 参数太大。
constexpr char kTATextOptionTooLarge[] =
    "\xd1\xa1\xcf\xee\xb2\xce\xca\xfd\xcc\xab\xb4\xf3\xa1\xa3";  // 选项参数太大。
// Filled with the transaction's error type and code.
constexpr char kTATextTransport[] =
    "\xcd\xa8\xd1\xb6\xb4\xed\xce\xf3\xbb\xf2\xd5\xdf\xbf\xcd\xbb\xa7\xbb\xfa\xb4\xed\xce\xf3(%d:%"
    "d)\xa1\xa3";  // 通讯错误或者客户机错误(%d:%d)。
constexpr char kTATextNoTransaction[] =
    "\xca\xc2\xce\xf1\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa1\xa3";  // 事务内存不足。
constexpr char kTATextNoKeyPair[] =
    "\xc9\xfa\xb3\xc9\xc3\xdc\xd4\xbf\xb6\xd4\xca\xa7\xb0\xdc\xa1\xa3";  // 生成密钥对失败。
constexpr char kTATextKeyExchange[] =
    "\xc3\xdc\xd4\xbf\xbd\xbb\xbb\xbb\xca\xa7\xb0\xdc\xa1\xa3";  // 密钥交换失败。
constexpr char kTATextBadPacket[] = "\xca\xfd\xbe\xdd\xb0\xfc\xb4\xed\xa1\xa3";  // 数据包错。
constexpr char kTATextBadLength[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb8\xf1\xca\xbd\xb4\xed(\xb3\xa4\xb6\xc8)\xa1\xa3";  // 数据包格式错(长度)。
constexpr char kTATextCheckAccFailed[] = "CheckACC \xca\xa7\xb0\xdc";  // CheckACC 失败
