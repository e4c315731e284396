#pragma once

#include "kit/Kit.h"

#include <QDateTime>
#include <QLatin1String>
#include <QList>

class SpinnerList;
class VariantListCollection;

// Chooses a date, a time or both with spinner lists side by side: day, month and year in the order of the
// widget's locale (QWidget::locale(), month names from it too), then hour, minute and, where the locale
// writes a 12-hour clock, AM/PM. The day list always has as many days as the chosen month.
//
// `value` stays within `minimum` and `maximum` (either may be invalid: no limit); rows that would leave the
// range are shown disabled, and turning a list onto one brings the value back to the nearest limit.
// `changed` fires on every change of `value`, by the user or a call.
//
// Every list carries LIST_STYLE_NAME; a styling of spinner lists may give their rows
// ITEM_RENDERER_STYLE_NAME.
class DateTimeSpinner : public KitBase<QWidget>
{
    Q_OBJECT
public:
    enum class EditingMode
    {
        Date,
        Time,
        DateAndTime
    };
    Q_ENUM(EditingMode)

    static constexpr QLatin1String LIST_STYLE_NAME{"kit-date-time-spinner-list"};
    static constexpr QLatin1String ITEM_RENDERER_STYLE_NAME{"kit-date-time-spinner-list-item"};

    explicit DateTimeSpinner(QWidget *parent = nullptr);
    ~DateTimeSpinner() override;

    QString styleLookupKey() const override { return QStringLiteral("DateTimeSpinner"); }

    EditingMode editingMode() const { return m_mode; }
    void setEditingMode(EditingMode mode);

    // Starts at the current local time (whole minutes). An invalid value is ignored.
    QDateTime value() const { return m_value; }
    void setValue(const QDateTime &value);
    QDateTime minimum() const { return m_minimum; }
    void setMinimum(const QDateTime &minimum);
    QDateTime maximum() const { return m_maximum; }
    void setMaximum(const QDateTime &maximum);

    // The lists in display order, and each list by its part (null when the mode or locale has none).
    QList<SpinnerList *> lists() const;
    SpinnerList *dayList() const { return m_days; }
    SpinnerList *monthList() const { return m_months; }
    SpinnerList *yearList() const { return m_years; }
    SpinnerList *hourList() const { return m_hours; }
    SpinnerList *minuteList() const { return m_minutes; }
    SpinnerList *amPmList() const { return m_amPm; }
    // True when the locale's time format uses a 12-hour clock.
    bool uses12HourClock() const;

signals:
    void changed();

protected:
    void initialize() override;
    void changeEvent(QEvent *e) override;

private:
    void buildLists();
    SpinnerList *makeList(const QString &name, bool wraps);
    void fillStaticLists();
    void updateYearRange();
    void fillDays();
    void syncLists();
    void listChanged();
    QDateTime clamped(const QDateTime &v) const;
    bool overlapsRange(const QDateTime &from, const QDateTime &to) const;
    void setValueInternal(const QDateTime &v);
    static void setLabels(VariantListCollection *c, const QStringList &labels);

    EditingMode m_mode = EditingMode::Date;
    QDateTime m_value;
    QDateTime m_minimum;
    QDateTime m_maximum;
    int m_firstYear = 0;
    int m_lastYear = 0;
    bool m_syncing = false;

    QList<SpinnerList *> m_lists;
    SpinnerList *m_days = nullptr;
    SpinnerList *m_months = nullptr;
    SpinnerList *m_years = nullptr;
    SpinnerList *m_hours = nullptr;
    SpinnerList *m_minutes = nullptr;
    SpinnerList *m_amPm = nullptr;
};
