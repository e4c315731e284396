/*
 * Edits one date and time through a row of spinner lists whose columns, order and labels follow
 * the editing mode and the locale. The stored value leads: syncLists() selects rows from it, and a
 * row picked by the user goes through listChanged(), which builds a new value, clamps it to the
 * limits and syncs the lists again. The flag m_syncing keeps selections made by the code from
 * being read as picks. Rows are converted by index, so the labels have to be in place before a row
 * is selected.
 */
#include "kit/DateTimeSpinner.h"

#include "kit/ListCollection.h"
#include "kit/SpinnerList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <algorithm>

namespace {

// Years have no natural limit; without a minimum or maximum the list reaches this far from the value.
constexpr int OPEN_YEAR_SPAN = 100;

enum class Part
{
    Day,
    Month,
    Year
};

// Sorts the parts by where their letter first occurs in the short format: "M/d/yy" has M at 0, d
// at 2 and y at 4, giving month, day, year. A missing letter gets a position past the others, so
// its part still has a column, at the end.
QList<Part> dateOrder(const QLocale &locale)
{
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    QList<QPair<qsizetype, Part>> found;
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('M'));
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    found.append({d < 0 ? 1000 : d, Part::Day});
    found.append({m < 0 ? 1001 : m, Part::Month});
    found.append({y < 0 ? 1002 : y, Part::Year});
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Part> order;
    for (const auto &p : found)
        order.append(p.second);
    return order;
}

QLocale plainNumbers(QLocale l)
{
    // Years must not show group separators ("2,024").
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

DateTimeSpinner::DateTimeSpinner(QWidget *parent) : KitBase<QWidget>(parent)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds and milliseconds are dropped, so the starting value is a whole minute, the finest
    // step the lists offer.
    m_value = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), now.timeSpec());
    setAccessibleName(QStringLiteral("Date and time"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    updateYearRange();
}

DateTimeSpinner::~DateTimeSpinner() = default;

void DateTimeSpinner::initialize()
{
    buildLists();
}

void DateTimeSpinner::changeEvent(QEvent *e)
{
    KitBase<QWidget>::changeEvent(e);
    // Column order, month names and the 12 or 24 hour clock all come from the locale, so the lists
    // are rebuilt rather than relabelled. Before initialization there are none to rebuild.
    if (e->type() == QEvent::LocaleChange && isInitialized())
        buildLists();
}

void DateTimeSpinner::setEditingMode(EditingMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (isInitialized())
        buildLists();
}

// The AM/PM marker in the format decides: "h:mm AP" gives true, "HH:mm" false.
bool DateTimeSpinner::uses12HourClock() const
{
    const QString f = locale().timeFormat(QLocale::ShortFormat);
    return f.contains(QLatin1Char('a')) || f.contains(QLatin1Char('A'));
}

QList<SpinnerList *> DateTimeSpinner::lists() const
{
    return m_lists;
}

// ---- value -----------------------------------------------------------------------------------------------

QDateTime DateTimeSpinner::clamped(const QDateTime &v) const
{
    // An invalid limit means no limit. The minimum is applied last, so it wins if the two limits
    // cross.
    QDateTime r = v;
    if (m_maximum.isValid() && r > m_maximum)
        r = m_maximum;
    if (m_minimum.isValid() && r < m_minimum)
        r = m_minimum;
    return r;
}

// True if any moment between from and to is allowed, both ends included. With a minimum of 10:30,
// hour 10 stays enabled because it reaches 10:59:59.999, while minute 29 of that hour is disabled.
bool DateTimeSpinner::overlapsRange(const QDateTime &from, const QDateTime &to) const
{
    if (m_minimum.isValid() && to < m_minimum)
        return false;
    if (m_maximum.isValid() && from > m_maximum)
        return false;
    return true;
}

// Syncs the lists even when the value stays the same, because clamping may have undone a pick.
// With maximum and value both 10:30, picking minute 45 gives 10:30 again: the minute list returns
// to 30 and changed() is not emitted.
void DateTimeSpinner::setValueInternal(const QDateTime &v)
{
    const QDateTime c = clamped(v);
    const bool differs = c != m_value;
    m_value = c;
    syncLists();
    if (differs)
        emit changed();
}

void DateTimeSpinner::setValue(const QDateTime &value)
{
    if (!value.isValid())
        return;
    const QDateTime c = clamped(value);
    if (c.date().year() < m_firstYear || c.date().year() > m_lastYear) {
        m_value = c;
        updateYearRange();
    }
    setValueInternal(value);
}

void DateTimeSpinner::setMinimum(const QDateTime &minimum)
{
    m_minimum = minimum;
    // The year range comes before the value, since syncLists() counts the year's row from
    // m_firstYear.
    updateYearRange();
    setValueInternal(m_value);
}

void DateTimeSpinner::setMaximum(const QDateTime &maximum)
{
    m_maximum = maximum;
    updateYearRange();
    setValueInternal(m_value);
}

void DateTimeSpinner::updateYearRange()
{
    // Without limits a value in 2024 gives the years 1924 to 2124. With only a minimum in 2020
    // they run from 2020 to 2124.
    const int base = clamped(m_value).date().year();
    m_firstYear = m_minimum.isValid() ? m_minimum.date().year() : base - OPEN_YEAR_SPAN;
    m_lastYear = m_maximum.isValid() ? m_maximum.date().year() : base + OPEN_YEAR_SPAN;
    // Limits in reversed years leave a single year, so the list is not empty.
    if (m_lastYear < m_firstYear)
        m_lastYear = m_firstYear;
    if (m_years) {
        QStringList labels;
        const QLocale l = plainNumbers(locale());
        for (int y = m_firstYear; y <= m_lastYear; ++y)
            labels.append(l.toString(y));
        // The old flag is restored, not cleared, because buildLists() calls this while it is still
        // syncing.
        const bool wasSyncing = m_syncing;
        m_syncing = true;
        setLabels(static_cast<VariantListCollection *>(m_years->dataProvider()), labels);
        m_syncing = wasSyncing;
    }
}

// ---- lists -----------------------------------------------------------------------------------------------

void DateTimeSpinner::setLabels(VariantListCollection *c, const QStringList &labels)
{
    QList<QVariant> items;
    items.reserve(labels.size());
    for (const QString &s : labels)
        items.append(s);
    // Equal labels are left alone. fillDays() passes here on every sync, and moving within one
    // month needs no new rows.
    if (c->items() != items)
        c->setItems(items);
}

SpinnerList *DateTimeSpinner::makeList(const QString &name, bool wraps)
{
    auto *list = new SpinnerList(this);
    list->setStyleName(LIST_STYLE_NAME);
    list->setAccessibleName(name);
    list->setWraps(wraps);
    // The casts of dataProvider() to VariantListCollection elsewhere rely on this type.
    list->setDataProvider(new VariantListCollection(list));
    connect(list, &List::changed, this, &DateTimeSpinner::listChanged);
    m_lists.append(list);
    layout()->addWidget(list);
    return list;
}

void DateTimeSpinner::buildLists()
{
    m_syncing = true;
    for (SpinnerList *l : std::as_const(m_lists)) {
        // Deletion is deferred, so an old list outlives this call. Disconnecting keeps it from
        // reporting to listChanged() meanwhile.
        disconnect(l, nullptr, this, nullptr);
        layout()->removeWidget(l);
        l->hide();
        l->deleteLater();
    }
    m_lists.clear();
    // The other methods test these pointers to learn which columns exist, so those the mode leaves
    // out must be null.
    m_days = m_months = m_years = m_hours = m_minutes = m_amPm = nullptr;

    const QLocale l = locale();
    if (m_mode != EditingMode::Time) {
        for (Part p : dateOrder(l)) {
            switch (p) {
            case Part::Day:
                m_days = makeList(QStringLiteral("Day"), true);
                break;
            case Part::Month:
                m_months = makeList(QStringLiteral("Month"), true);
                break;
            case Part::Year:
                m_years = makeList(QStringLiteral("Year"), false);
                break;
            }
        }
    }
    if (m_mode != EditingMode::Date) {
        const QString f = l.timeFormat(QLocale::ShortFormat);
        const bool twelve = uses12HourClock();
        qsizetype ap = f.indexOf(QLatin1Char('a'), 0, Qt::CaseInsensitive);
        qsizetype h = f.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
        // "AP h:mm" has the marker at 0 and the hour at 3, so AM/PM becomes the first time column;
        // with "h:mm AP" it is the last.
        const bool amPmFirst = twelve && ap >= 0 && h >= 0 && ap < h;
        if (amPmFirst)
            m_amPm = makeList(QStringLiteral("AM/PM"), false);
        m_hours = makeList(QStringLiteral("Hour"), true);
        m_minutes = makeList(QStringLiteral("Minute"), true);
        if (twelve && !amPmFirst)
            m_amPm = makeList(QStringLiteral("AM/PM"), false);
    }
    // The days are not filled here, as they depend on the value's month; syncLists() does that at
    // the end.
    fillStaticLists();
    updateYearRange();
    m_syncing = false;
    syncLists();
}

void DateTimeSpinner::fillStaticLists()
{
    const QLocale l = locale();
    if (m_months) {
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months.append(l.standaloneMonthName(m, QLocale::LongFormat));
        setLabels(static_cast<VariantListCollection *>(m_months->dataProvider()), months);
    }
    if (m_hours) {
        const QString f = l.timeFormat(QLocale::ShortFormat);
        const bool twoDigits = f.contains(QStringLiteral("HH")) || f.contains(QStringLiteral("hh"));
        QStringList hours;
        const bool twelve = uses12HourClock();
        for (int i = 0; i < (twelve ? 12 : 24); ++i) {
            // On a 12 hour clock the row is the hour modulo 12, so row 0 is labelled 12 and rows 1
            // to 11 show their own number.
            const int shown = twelve ? (i == 0 ? 12 : i) : i;
            hours.append(twoDigits ? QStringLiteral("%1").arg(shown, 2, 10, QLatin1Char('0'))
                                   : QString::number(shown));
        }
        setLabels(static_cast<VariantListCollection *>(m_hours->dataProvider()), hours);
    }
    if (m_minutes) {
        QStringList minutes;
        for (int i = 0; i < 60; ++i)
            minutes.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        setLabels(static_cast<VariantListCollection *>(m_minutes->dataProvider()), minutes);
    }
    if (m_amPm)
        setLabels(static_cast<VariantListCollection *>(m_amPm->dataProvider()), {l.amText(), l.pmText()});
}

void DateTimeSpinner::fillDays()
{
    if (!m_days)
        return;
    // The row count follows the value's month: 29 for February 2024, 28 for February 2023.
    const int n = m_value.date().daysInMonth();
    const QLocale l = locale();
    QStringList days;
    for (int d = 1; d <= n; ++d)
        days.append(l.toString(d));
    setLabels(static_cast<VariantListCollection *>(m_days->dataProvider()), days);
}

void DateTimeSpinner::syncLists()
{
    if (m_lists.isEmpty())
        return;
    m_syncing = true;
    // Has to precede the selection below: after a change from February to March, day 31 has no row
    // until the list is refilled.
    fillDays();
    const QDate date = m_value.date();
    const QTime time = m_value.time();
    const bool twelve = m_amPm != nullptr;

    if (m_days) {
        m_days->setSelectedIndex(date.day() - 1);
        // Row i stands for day i + 1 of the captured year and month. The function is set again at
        // each sync, so the captured date keeps up with the value.
        m_days->setItemEnabledFunction([this, date](int i) {
            const QDate d(date.year(), date.month(), i + 1);
            return overlapsRange(QDateTime(d, QTime(0, 0), m_value.timeSpec()),
                                 QDateTime(d, QTime(23, 59, 59, 999), m_value.timeSpec()));
        });
    }
    if (m_months) {
        m_months->setSelectedIndex(date.month() - 1);
        m_months->setItemEnabledFunction([this, date](int i) {
            const QDate first(date.year(), i + 1, 1);
            // The span ends on the month's last day: from 1 February 2024, a month on is 1 March
            // and a day back is 29 February.
            return overlapsRange(
                QDateTime(first, QTime(0, 0), m_value.timeSpec()),
                QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999), m_value.timeSpec()));
        });
    }
    // Years need no enabling function, because the list already starts and ends at the years of
    // the limits.
    if (m_years)
        m_years->setSelectedIndex(date.year() - m_firstYear);
    if (m_hours) {
        m_hours->setSelectedIndex(twelve ? time.hour() % 12 : time.hour());
        m_hours->setItemEnabledFunction([this, twelve](int i) {
            // A 12 hour row is tested in the half of the day the value is in: at 15:20, row 4
            // means 16:00 to 16:59.
            const int h = twelve ? i + (m_value.time().hour() >= 12 ? 12 : 0) : i;
            const QDate d = m_value.date();
            return overlapsRange(QDateTime(d, QTime(h, 0), m_value.timeSpec()),
                                 QDateTime(d, QTime(h, 59, 59, 999), m_value.timeSpec()));
        });
    }
    if (m_minutes) {
        m_minutes->setSelectedIndex(time.minute());
        m_minutes->setItemEnabledFunction([this](int i) {
            const QDate d = m_value.date();
            const int h = m_value.time().hour();
            return overlapsRange(QDateTime(d, QTime(h, i), m_value.timeSpec()),
                                 QDateTime(d, QTime(h, i, 59, 999), m_value.timeSpec()));
        });
    }
    if (m_amPm) {
        m_amPm->setSelectedIndex(time.hour() >= 12 ? 1 : 0);
        // Row 0 spans 00:00 to 11:59 and row 1 spans 12:00 to 23:59, so a half stays enabled if
        // the limits allow any part of it.
        m_amPm->setItemEnabledFunction([this](int i) {
            const QDate d = m_value.date();
            return overlapsRange(QDateTime(d, QTime(i * 12, 0), m_value.timeSpec()),
                                 QDateTime(d, QTime(i * 12 + 11, 59, 59, 999), m_value.timeSpec()));
        });
    }
    m_syncing = false;
}

void DateTimeSpinner::listChanged()
{
    if (m_syncing)
        return;
    QDate date = m_value.date();
    QTime time = m_value.time();
    if (m_years || m_months || m_days) {
        // A column that is absent or has no selection keeps the value's own part, here and for the
        // other parts below.
        const int y =
            m_years && m_years->selectedIndex() >= 0 ? m_firstYear + m_years->selectedIndex() : date.year();
        const int m =
            m_months && m_months->selectedIndex() >= 0 ? m_months->selectedIndex() + 1 : date.month();
        const int wantedDay =
            m_days && m_days->selectedIndex() >= 0 ? m_days->selectedIndex() + 1 : date.day();
        // A day past the end of the newly chosen month becomes that month's last day.
        const int d = qMin(wantedDay, QDate(y, m, 1).daysInMonth());
        date = QDate(y, m, d);
    }
    if (m_hours || m_minutes) {
        int h = time.hour();
        if (m_hours && m_hours->selectedIndex() >= 0) {
            h = m_hours->selectedIndex();
            // Row 3 with PM gives 15. Row 0, labelled 12, gives 0 with AM and 12 with PM.
            if (m_amPm)
                h = h % 12 + (m_amPm->selectedIndex() == 1 ? 12 : 0);
        }
        const int min =
            m_minutes && m_minutes->selectedIndex() >= 0 ? m_minutes->selectedIndex() : time.minute();
        // Seconds and milliseconds have no list, so those of the current value are kept.
        time = QTime(h, min, time.second(), time.msec());
    }
    QDateTime next = m_value;
    next.setDate(date);
    next.setTime(time);
    if (!next.isValid()) {
        // A local time that does not exist (skipped by a daylight-saving change): keep the value.
        syncLists();
        return;
    }
    // An enabled row can still combine to a time outside the limits. With minimum 10:30 and value
    // 11:15, picking hour 10 gives 10:15, which is clamped to 10:30.
    setValueInternal(next);
}
