// The row cells of the indicator parameter editor (EQimZbEditViewController):
//   QimZbEditCell1  a name and a value (the formula's name, its description)
//   QimZbEditCell3  the parameter header ("参数", "最小", "最大", "当前值")
//   QimZbEditCell4  a parameter row: number, name, minimum, maximum, field
//   QimZbEditCell5  the usage notes, wrapped
//   QimZbEditCell6  the button bar: restore defaults, OK, cancel
//   QimZbEditCell7  a parameter row of the alternative layout: name, field,
//                   the permitted range as a hint
//   QimZbEditCell8  the name line of the alternative layout
// Cells 1, 4, 5, 7 and 8 take and give their texts by slot through
// QimZBEditDelegate. Each cell keeps the hub's colours and metrics. Main
// thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/controls/TextField.h"
#include "ui/config/ColourInfo.h"
#include "ui/widgets/NSLabel.h"

class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegateios;

class QimZBEditDelegate {
public:
    virtual ~QimZBEditDelegate() = default;
    virtual void SetInfo(const std::string& text, int32_t nIndex) = 0;
    virtual std::string GetInfo(int32_t nIndex) = 0;
    virtual int32_t GetHxffIndex() { return 0; }
    virtual void SetHxffIndex(int32_t) {}
};

// The button bar's three actions.
class GsDefaultDelegate {
public:
    virtual ~GsDefaultDelegate() = default;
    virtual void OnSaveParam() = 0;
    virtual void ReturnDefault() = 0;
    virtual void OnCancelGsParam() = 0;
};

class QimZbEditCellBase : public tk::CView {
public:
    explicit QimZbEditCellBase(QIMCoreSDKDelegateios* pSdk);
    bool IsFlipped() const override { return true; }
    void SetFrame(const tk::CRect& frame) override;
    // Empties every label and field.
    virtual void cleanscreen() {}

protected:
    virtual void LayOut() {}
    // A label in the name font (else the number font) of the metrics.
    tk::TRef<NSLabel> AddLabel(const ColourInfo::Colour& colour, bool bNameFont, long nAlign);
    // An editable parameter field (tag kFieldTag) in the number font, its
    // text in colour (none: the toolkit's black).
    tk::TRef<tk::CTextField> AddField(const ColourInfo::Colour& colour);
    double Edge() const;
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
};

class QimZbEditCell1 : public QimZbEditCellBase, public QimZBEditDelegate {
public:
    explicit QimZbEditCell1(QIMCoreSDKDelegateios* pSdk);
    void SetLabelInfo(const std::string& s) { m_label->setText(s); }
    void SetInfo(const std::string& text, int32_t) override { m_label2->setText(text); }
    std::string GetInfo(int32_t) override { return m_label2->text(); }
    void cleanscreen() override;
    tk::TRef<NSLabel> m_label, m_label2;

protected:
    void LayOut() override;
};

class QimZbEditCell3 : public QimZbEditCellBase {
public:
    // bEmpty: the alternative layout's empty header.
    QimZbEditCell3(QIMCoreSDKDelegateios* pSdk, bool bEmpty);
    void cleanscreen() override;
    tk::TRef<NSLabel> m_labels[4];

protected:
    void LayOut() override;
};

class QimZbEditCell4 : public QimZbEditCellBase, public QimZBEditDelegate {
public:
    static constexpr int kFieldTag = 105;
    explicit QimZbEditCell4(QIMCoreSDKDelegateios* pSdk);
    void SetLabelInfo(const std::string& s) { m_label->setText(s); }
    void SetInfo(const std::string& text, int32_t nIndex) override;
    std::string GetInfo(int32_t) override { return m_text4->StringValue(); }
    void cleanscreen() override;
    tk::TRef<NSLabel> m_label, m_label1, m_label2, m_label3;
    tk::TRef<tk::CTextField> m_text4;

protected:
    void LayOut() override;
};

class QimZbEditCell5 : public QimZbEditCellBase, public QimZBEditDelegate {
public:
    explicit QimZbEditCell5(QIMCoreSDKDelegateios* pSdk);
    void SetInfo(const std::string& text, int32_t) override { m_textlabel->setText(text); }
    std::string GetInfo(int32_t) override { return m_textlabel->text(); }
    void cleanscreen() override { m_textlabel->setText(""); }
    tk::TRef<NSLabel> m_textlabel;

protected:
    void LayOut() override;
};

class QimZbEditCell6 : public QimZbEditCellBase {
public:
    explicit QimZbEditCell6(QIMCoreSDKDelegateios* pSdk);
    void OnDefault() {
        if (m_delegate) m_delegate->ReturnDefault();
    }
    void OnClickOk() {
        if (m_delegate) m_delegate->OnSaveParam();
    }
    void OnClickCancel() {
        if (m_delegate) m_delegate->OnCancelGsParam();
    }
    GsDefaultDelegate* m_delegate = nullptr;  // not owned
    tk::TRef<NSLabel> m_defaultLabel, m_okLabel, m_cancelLabel;

protected:
    void LayOut() override;
};

class QimZbEditCell7 : public QimZbEditCellBase, public QimZBEditDelegate {
public:
    explicit QimZbEditCell7(QIMCoreSDKDelegateios* pSdk);
    void SetInfo(const std::string& text, int32_t nIndex) override;
    std::string GetInfo(int32_t) override { return m_text4->StringValue(); }
    void cleanscreen() override;
    tk::TRef<NSLabel> m_label1, m_label2;
    tk::TRef<tk::CTextField> m_text4;
    float m_fmaxwidth = 0;

protected:
    void LayOut() override;
};

class QimZbEditCell8 : public QimZbEditCellBase, public QimZBEditDelegate {
public:
    explicit QimZbEditCell8(QIMCoreSDKDelegateios* pSdk);
    void SetInfo(const std::string& text, int32_t) override { m_label->setText(text); }
    std::string GetInfo(int32_t) override { return m_label->text(); }
    void cleanscreen() override { m_label->setText(""); }
    tk::TRef<NSLabel> m_label;

protected:
    void LayOut() override;
};
