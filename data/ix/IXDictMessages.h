// The dictionary's messages, in GBK. Each names the operation; the
// formatted ones are printf formats for IXDictTrace.
#pragma once

namespace ixdict {

// CIXDict::RegisterFieldInfos:字段参数无效
inline constexpr char kRegFieldsBadArgs[] =
    "CIXDict::RegisterFieldInfos:"
    "\xd7\xd6\xb6\xce\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::RegisterFieldInfos:内存申请失败
inline constexpr char kRegFieldsNoMemory[] =
    "CIXDict::RegisterFieldInfos:"
    "\xc4\xda\xb4\xe6\xc9\xea\xc7\xeb\xca\xa7\xb0\xdc";
// CIXDict::RegisterFieldInfos:第%d个字段被重载,字段ID:%d,字段:%s
inline constexpr char kRegFieldsDuplicate[] =
    "CIXDict::RegisterFieldInfos:"
    "\xb5\xda"
    "%d"
    "\xb8\xf6\xd7\xd6\xb6\xce\xb1\xbb\xd6\xd8\xd4\xd8"
    ","
    "\xd7\xd6\xb6\xce"
    "ID:%d,"
    "\xd7\xd6\xb6\xce"
    ":%s";
// CIXDict::RegisterStruct:段ID参数为空,但个数非0
inline constexpr char kRegStructNoIDs[] =
    "CIXDict::RegisterStruct:"
    "\xb6\xce"
    "ID"
    "\xb2\xce\xca\xfd\xce\xaa\xbf\xd5"
    ","
    "\xb5\xab\xb8\xf6\xca\xfd\xb7\xc7"
    "0";
// CIXDict::RegisterStructAndFields:wStructID(%d)无效
inline constexpr char kRegStructBadID[] =
    "CIXDict::RegisterStructAndFields:wStructID(%d)"
    "\xce\xde\xd0\xa7";
// CIXDict::RegisterStructAndFields:参数无效
inline constexpr char kRegStructBadArgs[] =
    "CIXDict::RegisterStructAndFields:"
    "\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::RegisterStructAndFields:申请内存失败
inline constexpr char kRegStructNoMemory[] =
    "CIXDict::RegisterStructAndFields:"
    "\xc9\xea\xc7\xeb\xc4\xda\xb4\xe6\xca\xa7\xb0\xdc";
// CIXDict::RegisterStructAndFields:结构%d被重复注册
inline constexpr char kRegStructDuplicate[] =
    "CIXDict::RegisterStructAndFields:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb1\xbb\xd6\xd8\xb8\xb4\xd7\xa2\xb2\xe1";
// CIXDict::RegisterStructAndFields:结构%d定义中字段%d(%d)不合法
inline constexpr char kRegStructBadOwner[] =
    "CIXDict::RegisterStructAndFields:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb6\xa8\xd2\xe5\xd6\xd0\xd7\xd6\xb6\xce"
    "%d(%d)"
    "\xb2\xbb\xba\xcf\xb7\xa8";
// CIXDict::RegisterStructAndFields:结构%d定义中字段%d(%d)未定义
inline constexpr char kRegStructUndefined[] =
    "CIXDict::RegisterStructAndFields:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb6\xa8\xd2\xe5\xd6\xd0\xd7\xd6\xb6\xce"
    "%d(%d)"
    "\xce\xb4\xb6\xa8\xd2\xe5";
// CIXDict::ExportToBuf:缓冲区参数无效
inline constexpr char kExportBadArgs[] =
    "CIXDict::ExportToBuf:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::ExportToBuf:缓冲区不足,数据溢出
inline constexpr char kExportOverflow[] =
    "CIXDict::ExportToBuf:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xbb\xd7\xe3"
    ","
    "\xca\xfd\xbe\xdd\xd2\xe7\xb3\xf6";
// CIXDict::ExportToBuf:导出字段映射表错误
inline constexpr char kExportMapperFailed[] =
    "CIXDict::ExportToBuf:"
    "\xb5\xbc\xb3\xf6\xd7\xd6\xb6\xce\xd3\xb3\xc9\xe4\xb1\xed\xb4\xed\xce\xf3";
// CIXDict::ExportMapperAndGetUsed:缓冲区参数无效
inline constexpr char kExportMapperBadArgs[] =
    "CIXDict::ExportMapperAndGetUsed:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::ExportMapperAndGetUsed:缓冲区不足,数据溢出
inline constexpr char kExportMapperOverflow[] =
    "CIXDict::ExportMapperAndGetUsed:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xbb\xd7\xe3"
    ","
    "\xca\xfd\xbe\xdd\xd2\xe7\xb3\xf6";
// CIXDict::ImportFromBuf:缓冲区参数无效
inline constexpr char kImportBadArgs[] =
    "CIXDict::ImportFromBuf:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::ImportFromBuf:缓冲区不足
inline constexpr char kImportShort[] =
    "CIXDict::ImportFromBuf:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xbb\xd7\xe3";
// CIXDict::ImportFromBuf:导入字段表失败
inline constexpr char kImportFieldsFailed[] =
    "CIXDict::ImportFromBuf:"
    "\xb5\xbc\xc8\xeb\xd7\xd6\xb6\xce\xb1\xed\xca\xa7\xb0\xdc";
// CIXDict::ImportFromBuf:内存申请失败
inline constexpr char kImportNoMemory[] =
    "CIXDict::ImportFromBuf:"
    "\xc4\xda\xb4\xe6\xc9\xea\xc7\xeb\xca\xa7\xb0\xdc";
// CIXDict::ImportFromBuf:数据映射表导入失败
inline constexpr char kImportMapperFailed[] =
    "CIXDict::ImportFromBuf:"
    "\xca\xfd\xbe\xdd\xd3\xb3\xc9\xe4\xb1\xed\xb5\xbc\xc8\xeb\xca\xa7\xb0\xdc";
// CIXDict::ImportFromBuf:结构%d定义中字段%d(%d)不合法
inline constexpr char kImportBadOwner[] =
    "CIXDict::ImportFromBuf:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb6\xa8\xd2\xe5\xd6\xd0\xd7\xd6\xb6\xce"
    "%d(%d)"
    "\xb2\xbb\xba\xcf\xb7\xa8";
// CIXDict::ImportFromBuf:结构%d定义中字段%d(%d)未定义
inline constexpr char kImportUndefined[] =
    "CIXDict::ImportFromBuf:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb6\xa8\xd2\xe5\xd6\xd0\xd7\xd6\xb6\xce"
    "%d(%d)"
    "\xce\xb4\xb6\xa8\xd2\xe5";
// CIXDict::ImportMapperAndGetUsed:缓冲区参数无效
inline constexpr char kImportMapperBadArgs[] =
    "CIXDict::ImportMapperAndGetUsed:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xce\xca\xfd\xce\xde\xd0\xa7";
// CIXDict::ImportMapperAndGetUsed:缓冲区不足
inline constexpr char kImportMapperShort[] =
    "CIXDict::ImportMapperAndGetUsed:"
    "\xbb\xba\xb3\xe5\xc7\xf8\xb2\xbb\xd7\xe3";
// CIXDict::ImportMapperAndGetUsed:内存申请失败
inline constexpr char kImportMapperNoMemory[] =
    "CIXDict::ImportMapperAndGetUsed:"
    "\xc4\xda\xb4\xe6\xc9\xea\xc7\xeb\xca\xa7\xb0\xdc";
// CIXDict::ImportMapperAndGetUsed:结构%d的字段位置%d越界
inline constexpr char kImportMapperBadPosition[] =
    "CIXDict::ImportMapperAndGetUsed:"
    "\xbd\xe1\xb9\xb9"
    "%d"
    "\xb5\xc4\xd7\xd6\xb6\xce\xce\xbb\xd6\xc3"
    "%d"
    "\xd4\xbd\xbd\xe7";
// CIXDict::ImportMapperAndGetUsed:扩展结构%d的字段范围越界
inline constexpr char kImportMapperBadRange[] =
    "CIXDict::ImportMapperAndGetUsed:"
    "\xc0\xa9\xd5\xb9\xbd\xe1\xb9\xb9"
    "%d"
    "\xb5\xc4\xd7\xd6\xb6\xce\xb7\xb6\xce\xa7\xd4\xbd\xbd\xe7";
// CIXDict::LoadMapperFromFile:装载TinyXML文件失败
inline constexpr char kLoadMapperNoFile[] =
    "CIXDict::LoadMapperFromFile:"
    "\xd7\xb0\xd4\xd8"
    "TinyXML"
    "\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc";
// CIXDict::LoadMapperFromFile:基类定义字典数过多
inline constexpr char kLoadMapperTooManyBases[] =
    "CIXDict::LoadMapperFromFile:"
    "\xbb\xf9\xc0\xe0\xb6\xa8\xd2\xe5\xd7\xd6\xb5\xe4\xca\xfd\xb9\xfd\xb6\xe0";
// CIXDict::LoadMapperFromFile:字段数过多
inline constexpr char kLoadMapperTooManyFields[] =
    "CIXDict::LoadMapperFromFile:"
    "\xd7\xd6\xb6\xce\xca\xfd\xb9\xfd\xb6\xe0";
// CIXDict::LoadMapperFromFile:字段ID为0
inline constexpr char kLoadMapperZeroID[] =
    "CIXDict::LoadMapperFromFile:"
    "\xd7\xd6\xb6\xce"
    "ID"
    "\xce\xaa"
    "0";
// CIXDict::LoadMapperFromFile:字段数目过多
inline constexpr char kLoadMapperTooManyItems[] =
    "CIXDict::LoadMapperFromFile:"
    "\xd7\xd6\xb6\xce\xca\xfd\xc4\xbf\xb9\xfd\xb6\xe0";
// CIXDict::LoadMapperFromFile:字段数为0
inline constexpr char kLoadMapperNoFields[] =
    "CIXDict::LoadMapperFromFile:"
    "\xd7\xd6\xb6\xce\xca\xfd\xce\xaa"
    "0";
// CIXDict::LoadMapperFromFile:分配内存失败
inline constexpr char kLoadMapperNoMemory[] =
    "CIXDict::LoadMapperFromFile:"
    "\xb7\xd6\xc5\xe4\xc4\xda\xb4\xe6\xca\xa7\xb0\xdc";
// CIXDict::GetStructInfoWithMap:字段数太多
inline constexpr char kGetStructTooMany[] =
    "CIXDict::GetStructInfoWithMap:"
    "\xd7\xd6\xb6\xce\xca\xfd\xcc\xab\xb6\xe0";
// CIXDict::GetStructInfoWithMap:结构定义不存在
inline constexpr char kGetStructMissing[] =
    "CIXDict::GetStructInfoWithMap:"
    "\xbd\xe1\xb9\xb9\xb6\xa8\xd2\xe5\xb2\xbb\xb4\xe6\xd4\xda";
// CIXDict::MapMappedStructInfo:当前字典禁止映射
inline constexpr char kMapDisabled[] =
    "CIXDict::MapMappedStructInfo:"
    "\xb5\xb1\xc7\xb0\xd7\xd6\xb5\xe4\xbd\xfb\xd6\xb9\xd3\xb3\xc9\xe4";
// CIXDict::MapMappedStructInfo:字段数过多
inline constexpr char kMapTooMany[] =
    "CIXDict::MapMappedStructInfo:"
    "\xd7\xd6\xb6\xce\xca\xfd\xb9\xfd\xb6\xe0";
// CIXDict::MapMappedStructInfo:结构未定义映射
inline constexpr char kMapMissing[] =
    "CIXDict::MapMappedStructInfo:"
    "\xbd\xe1\xb9\xb9\xce\xb4\xb6\xa8\xd2\xe5\xd3\xb3\xc9\xe4";
// CIXDict::RemapMappedStructInfo:字段数过多
inline constexpr char kRemapTooMany[] =
    "CIXDict::RemapMappedStructInfo:"
    "\xd7\xd6\xb6\xce\xca\xfd\xb9\xfd\xb6\xe0";
// CIXDict::RemapMappedStructInfo:字段数为0
inline constexpr char kRemapNoFields[] =
    "CIXDict::RemapMappedStructInfo:"
    "\xd7\xd6\xb6\xce\xca\xfd\xce\xaa"
    "0";
// CIXDict::RemapMappedStructInfo:字段总数过多
inline constexpr char kRemapTotalTooMany[] =
    "CIXDict::RemapMappedStructInfo:"
    "\xd7\xd6\xb6\xce\xd7\xdc\xca\xfd\xb9\xfd\xb6\xe0";

// CIXDict::ImportFromXML:装载TinyXML文件失败
inline constexpr char kXmlImportNoFile[] =
    "CIXDict::ImportFromXML:"
    "\xd7\xb0\xd4\xd8"
    "TinyXML"
    "\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc";
// CIXDict::ImportFromXML:定义的类型太多
inline constexpr char kXmlImportTooManyTypes[] =
    "CIXDict::ImportFromXML:"
    "\xb6\xa8\xd2\xe5\xb5\xc4\xc0\xe0\xd0\xcd\xcc\xab\xb6\xe0";
// CIXDict::ImportFromXML:定义的对齐方式太多
inline constexpr char kXmlImportTooManyAligns[] =
    "CIXDict::ImportFromXML:"
    "\xb6\xa8\xd2\xe5\xb5\xc4\xb6\xd4\xc6\xeb\xb7\xbd\xca\xbd\xcc\xab\xb6\xe0";
// CIXDict::ImportFromXML:字段数超过8192个
inline constexpr char kXmlImportTooManyFields[] =
    "CIXDict::ImportFromXML:"
    "\xd7\xd6\xb6\xce\xca\xfd\xb3\xac\xb9\xfd"
    "8192"
    "\xb8\xf6";
// CIXDict::ImportFromXML:登记字段结构发生异常
inline constexpr char kXmlImportFieldsRefused[] =
    "CIXDict::ImportFromXML:"
    "\xb5\xc7\xbc\xc7\xd7\xd6\xb6\xce\xbd\xe1\xb9\xb9\xb7\xa2\xc9\xfa\xd2\xec\xb3\xa3";
// CIXDict::ImportFromXML:结构数超过8192个
inline constexpr char kXmlImportTooManyStructs[] =
    "CIXDict::ImportFromXML:"
    "\xbd\xe1\xb9\xb9\xca\xfd\xb3\xac\xb9\xfd"
    "8192"
    "\xb8\xf6";
// CIXDict::ImportFromXML:至少有一个功能引用了不存在的字段ID
inline constexpr char kXmlImportBadItem[] =
    "CIXDict::ImportFromXML:"
    "\xd6\xc1\xc9\xd9\xd3\xd0\xd2\xbb\xb8\xf6\xb9\xa6\xc4\xdc\xd2\xfd\xd3\xc3\xc1\xcb"
    "\xb2\xbb\xb4\xe6\xd4\xda\xb5\xc4\xd7\xd6\xb6\xce"
    "ID";
// CIXDict::ImportFromXML:注册请求的字段集异常
inline constexpr char kXmlImportStructRefused[] =
    "CIXDict::ImportFromXML:"
    "\xd7\xa2\xb2\xe1\xc7\xeb\xc7\xf3\xb5\xc4\xd7\xd6\xb6\xce\xbc\xaf\xd2\xec\xb3\xa3";
// CIXDict::ExportToXML:装载TinyXML文件失败
inline constexpr char kXmlExportNoDocument[] =
    "CIXDict::ExportToXML:"
    "\xd7\xb0\xd4\xd8"
    "TinyXML"
    "\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc";
// CIXDict::ExportToXML:装载XML文件失败
inline constexpr char kXmlExportNotSaved[] =
    "CIXDict::ExportToXML:"
    "\xd7\xb0\xd4\xd8"
    "XML"
    "\xce\xc4\xbc\xfe\xca\xa7\xb0\xdc";

}  // namespace ixdict
