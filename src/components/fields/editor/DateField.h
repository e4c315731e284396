#pragma once

#include "components/fields/editor/FormField.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include "kit/DateTimeSpinner.h"

class Button;
class Callout;

// "DateCallout": a date, a time or both, stored in `value` as W3C date-time text in UTC and shown in the
// device's local time in the current language's long date and short time. A spinner in a callout writes every
// change at once; the delete button clears the answer. It has no refresh of its own.
class DateField : public FormField
{
    Q_OBJECT
public:
    using FormField::FormField;
    ~DateField() override;

    // "date", "time" or "dateAndTime".
    QString editingMode;
    // The label for a moment, by the mode's date and time styles.
    QString format(const QDateTime &moment) const;
    // The spinner of the last opening while it is open.
    DateTimeSpinner *spinner() const { return m_spinner; }

    Button *button = nullptr;
    Button *deleteButton = nullptr;
    Button *calButton = nullptr;

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    void openSpinner();
    void clear();
    // A W3C text parsed; an invalid moment for empty or unreadable text.
    static QDateTime parsed(const QString &text);

    QLocale m_locale;
    QPointer<DateTimeSpinner> m_spinner;
    QPointer<Callout> m_callout;
};
