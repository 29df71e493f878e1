// The JSON answer table: an answer laid out as [head, field names, field
// descriptions, rows...] unpacked into a head record and three arrays, its
// values looked up by row and field name, and written back as JSON text.
//
// Values are value trees (platform/Value.h); the arrays are shared by
// reference as the tree shares them. No lock: one thread at a time.
//
// clang-format off
// Selector                         Method
// errorCode, pos, errorInfo, ...   errorCode, setErrorCode, ... (QimJsonHeadInfo)
// +unpackJsonDataRecv:             unpackJsonDataRecv
// +unpackJsonDataRecvArray:        unpackJsonDataRecvArray
// getValue:fieldName:              getValue
// AddColumn:, AddRowData:          AddColumn, AddRowData
// toString                         toString
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"

class QimJsonHeadInfo {
public:
    // Return number of the answer (0 is success).
    int32_t errorCode() const { return m_errorCode; }
    void setErrorCode(int32_t nCode) { m_errorCode = nCode; }
    // Position number (head element 4).
    int32_t pos() const { return m_pos; }
    void setPos(int32_t nPos) { m_pos = nPos; }
    const std::optional<std::string>& errorInfo() const { return m_errorInfo; }
    void setErrorInfo(std::optional<std::string> text) { m_errorInfo = std::move(text); }
    // Row count the answer states.
    int64_t Num() const { return m_Num; }
    void setNum(int64_t nNum) { m_Num = nNum; }
    const std::optional<std::string>& cookies() const { return m_cookies; }
    void setCookies(std::optional<std::string> text) { m_cookies = std::move(text); }
    // Position as text (head element 4).
    const std::optional<std::string>& posStr() const { return m_posStr; }
    void setPosStr(std::optional<std::string> text) { m_posStr = std::move(text); }

private:
    int32_t m_errorCode = 0;
    int32_t m_pos = 0;
    std::optional<std::string> m_errorInfo;
    int64_t m_Num = 0;
    std::optional<std::string> m_cookies;
    std::optional<std::string> m_posStr;
};

class QimJsonDataRecv {
public:
    // An empty head and three empty arrays.
    QimJsonDataRecv();

    // The table of a UTF-8 JSON text; none when the text is empty, no
    // array, not parsable or an empty array. A head of more than four
    // entries fills the head record, a shorter one leaves it empty.
    // Elements 1 and 2 are the names and descriptions when they are arrays.
    // unpackJsonDataRecv takes the entries of element 3 (an array) as rows.
    static std::unique_ptr<QimJsonDataRecv> unpackJsonDataRecv(const std::string& json);
    // unpackJsonDataRecvArray takes each element from 3 on as one row; with
    // exactly four elements an element 3 without entries gives no rows.
    static std::unique_ptr<QimJsonDataRecv> unpackJsonDataRecvArray(const std::string& json);

    // The value at the row (an array) in the column of the first field name
    // equal to the name; none outside the table.
    std::optional<platform::CValue> getValue(int64_t nRow, const std::string& fieldName) const;
    // Appends a non-empty name.
    void AddColumn(const std::string& name);
    // An array or dictionary is always appended; a text only while there
    // are no rows; anything else is ignored.
    void AddRowData(const platform::CValue& row);
    // The table as JSON: the head (error code, error text, row count,
    // cookies, position text), the names, the descriptions and the rows, in
    // the writer's indented form without line ends; "" when the writer
    // refuses values nested deeper than it writes.
    std::string toString() const;

    QimJsonHeadInfo& headInfo() { return m_headInfo; }
    const QimJsonHeadInfo& headInfo() const { return m_headInfo; }
    void setHeadInfo(const QimJsonHeadInfo& head) { m_headInfo = head; }
    const platform::CValue& fieldNames() const { return m_fieldNames; }
    void setFieldNames(platform::CValue names) { m_fieldNames = std::move(names); }
    const platform::CValue& fieldInfos() const { return m_fieldInfos; }
    void setFieldInfos(platform::CValue infos) { m_fieldInfos = std::move(infos); }
    const platform::CValue& data() const { return m_data; }
    void setData(platform::CValue rows) { m_data = std::move(rows); }

private:
    static std::unique_ptr<QimJsonDataRecv> Unpack(const std::string& json, bool bRowPerElement);

    QimJsonHeadInfo m_headInfo;
    platform::CValue m_fieldNames;  // array of texts
    platform::CValue m_fieldInfos;  // array, one entry per field
    platform::CValue m_data;        // array of rows
};
