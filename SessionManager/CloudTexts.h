// What several of the cloud service's files share: log texts and the
// storage type of zipped data.
#pragma once

namespace qim::mobile {

// 删除数据(%s)相关缓存
constexpr char kLogDropCache[] =
    "\xc9\xbe\xb3\xfd\xca\xfd\xbe\xdd(%s)\xcf\xe0\xb9\xd8\xbb\xba\xb4\xe6";
// 同步数据(%s)失败[%s]
constexpr char kLogUploadFailed[] = "\xcd\xac\xb2\xbd\xca\xfd\xbe\xdd(%s)\xca\xa7\xb0\xdc[%s]";
// 数据解码失败,忽略(Key=%s)
constexpr char kLogUndecodable[] =
    "\xca\xfd\xbe\xdd\xbd\xe2\xc2\xeb\xca\xa7\xb0\xdc,\xba\xf6\xc2\xd4(Key=%s)";
// 文件名异常,忽略(Key=%s,FileName=%s)
constexpr char kLogBadFile[] =
    "\xce\xc4\xbc\xfe\xc3\xfb\xd2\xec\xb3\xa3,\xba\xf6\xc2\xd4(Key=%s,FileName=%s)";
// 数据长度过长(GroupName= %s,Data=%s)
constexpr char kLogTooLong[] =
    "\xca\xfd\xbe\xdd\xb3\xa4\xb6\xc8\xb9\xfd\xb3\xa4(GroupName= %s,Data=%s)";

constexpr int kStoreZipped = 4;

}  // namespace qim::mobile
