#pragma once

#include "kit/KitWidget.h"

class Label;

// A read-only caption ("field-label-name") above a value (styled by the value style given to the
// constructor). An empty value shows "-", a null value an empty line; `fieldValue` reads back the text last
// given. Texts are plain text. The value's top is 4 x SCALE below the caption; the control is as high as
// the bottom of the value.
class FieldLabel : public KitWidget
{
    Q_OBJECT
public:
    static inline const QString EMPTY_VALUE = QStringLiteral("-");

    explicit FieldLabel(const QString &valueStyle, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("FieldLabel"); }

    // Callers upper-case the caption before they set it.
    void setFieldName(const QString &name);
    QString fieldValue() const { return m_fieldValue; }
    void setFieldValue(const QString &value);

    QString valueStyle() const { return m_valueStyle; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *valueLabel() const { return m_valueLabel; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void initialize() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QString shown(const QString &text);
    void relayout();

    Label *m_nameLabel = nullptr;
    Label *m_valueLabel = nullptr;
    QString m_valueStyle;
    QString m_fieldName = QStringLiteral("");
    QString m_fieldValue = QStringLiteral("");
};
