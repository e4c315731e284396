/*
 * Converts between QDateTime and W3C date-time text. Reading goes through parse, which splits at
 * the T, takes the zone off the time, reads the digit groups and checks their ranges before it
 * builds a moment. A step that fails gives nullopt, which parseW3CDTF turns into an invalid
 * QDateTime and an error text. Writing converts to UTC first and then joins the fields by hand.
 */
#include "utils/DateUtil.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// A whole number of ASCII digits only; no sign, no blanks.
std::optional<int> readNumber(const QString &s)
{
    // Nine digits at most, leading zeros included: 999999999 still fits an int, so the sum below
    // cannot overflow.
    if (s.isEmpty() || s.size() > 9)
        return std::nullopt;
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "hh:mm" of a zone offset, in milliseconds.
std::optional<qint64> readOffset(const QString &s)
{
    const QStringList parts = s.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    const auto h = readNumber(parts.at(0));
    const auto m = readNumber(parts.at(1));
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    // "01:30" gives 3600000 + 30 * 60000 = 5400000; the sign is applied by the caller.
    return qint64(*h) * 3600000 + qint64(*m) * 60000;
}

std::optional<QDateTime> parse(const QString &text)
{
    const qsizetype t = text.indexOf(u'T');
    if (t < 0)
        return std::nullopt;
    // A year with a leading minus yields four parts here and is refused.
    const QStringList dateParts = text.left(t).split(u'-');
    QString time = text.mid(t + 1);
    if (dateParts.size() != 3)
        return std::nullopt;
    const auto year = readNumber(dateParts.at(0));
    const auto month = readNumber(dateParts.at(1));
    const auto day = readNumber(dateParts.at(2));
    if (!year || !month || !day)
        return std::nullopt;

    // A zone is required: a time without Z, plus or minus fails. The sign is looked for only after
    // the T, so the hyphens of the date cannot be taken for it.
    qint64 offset = 0;
    if (const qsizetype z = time.indexOf(u'Z'); z >= 0) {
        time.remove(z, 1);
    } else if (const qsizetype plus = time.indexOf(u'+'); plus >= 0) {
        const auto o = readOffset(time.mid(plus + 1));
        if (!o)
            return std::nullopt;
        offset = *o;
        time.truncate(plus);
    } else {
        const qsizetype minus = time.indexOf(u'-');
        if (minus < 0)
            return std::nullopt;
        const auto o = readOffset(time.mid(minus + 1));
        if (!o)
            return std::nullopt;
        offset = -*o;
        time.truncate(minus);
    }

    const QStringList timeParts = time.split(u':');
    if (timeParts.size() < 2 || timeParts.size() > 3)
        return std::nullopt;
    const auto hours = readNumber(timeParts.at(0));
    const auto minutes = readNumber(timeParts.at(1));
    if (!hours || !minutes)
        return std::nullopt;
    // Seconds may be left out: "09:07" reads as 09:07:00.000.
    int seconds = 0;
    int millis = 0;
    if (timeParts.size() == 3) {
        const QString &sec = timeParts.at(2);
        const qsizetype dot = sec.indexOf(u'.');
        const auto whole = readNumber(dot < 0 ? sec : sec.left(dot));
        if (!whole)
            return std::nullopt;
        seconds = *whole;
        if (dot >= 0) {
            // Decimal fraction of a second; digits beyond the milliseconds are dropped.
            const QString frac = sec.mid(dot + 1);
            const bool digitsOnly = !frac.isEmpty() && std::all_of(frac.begin(), frac.end(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            });
            if (!digitsOnly)
                return std::nullopt;
            // Padding makes the fraction at least three digits long before the cut: "5" becomes
            // "500", and "1239" becomes "123".
            millis = readNumber((frac + QStringLiteral("00")).left(3)).value_or(0);
        }
    }
    // Hour 24 and second 60 are refused here too.
    if (!QDate::isValid(*year, *month, *day) || !QTime::isValid(*hours, *minutes, seconds, millis))
        return std::nullopt;
    // The fields are taken as UTC first and the offset is then subtracted: 10:00+01:00 has offset
    // 3600000 and becomes 09:00 UTC.
    const QDateTime utc(QDate(*year, *month, *day), QTime(*hours, *minutes, seconds, millis), Qt::UTC);
    // A calendar date can lie beyond the moments a QDateTime holds.
    const QDateTime moment = utc.isValid() ? utc.addMSecs(-offset) : QDateTime();
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}
} // namespace

QString DateUtil::toW3CDTF(const QDateTime &date)
{
    // The fields must come from the converted value, because the zone text below is fixed; parse
    // reads that "-00:00" back as offset 0.
    const QDateTime u = date.toUTC();
    const QDate d = u.date();
    const QTime t = u.time();
    return QString::number(d.year()) + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u'T' +
           twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second()) +
           QStringLiteral("-00:00");
}

QDateTime DateUtil::parseW3CDTF(const QString &text, QString *error)
{
    if (auto d = parse(text))
        return *d;
    // Written on failure only, so a caller that reuses its error string should test the returned
    // date instead.
    if (error)
        *error = QStringLiteral("Unable to parse the string [") + text + QStringLiteral("] into a date. ") +
                 QStringLiteral("The internal error was: ") + NOT_W3CDTF;
    return {};
}
