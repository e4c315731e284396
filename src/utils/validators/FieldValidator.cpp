/*
 * Judges a field in a fixed order: no source gives no result, an override passes without asking
 * the rule, then the subclass's holds() decides. Subclasses read the field through value() and
 * toInt32().
 */
#include "utils/validators/FieldValidator.h"

#include <cmath>

QString FieldValidator::value() const
{
    return source ? Xml::childText(source.node(), "value") : QString();
}

qint32 FieldValidator::toInt32(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    d = std::trunc(d);
    // Out-of-range numbers wrap modulo 2^32, as a 32-bit conversion does.
    const double wrapped = std::fmod(d, 4294967296.0);
    // fmod() keeps the sign, so negatives are lifted first: -1 becomes 4294967295, whose bits read
    // as -1 again, and 4294967297 ends as 1.
    const quint32 bits = quint32(qint64(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
    return qint32(bits);
}

ValidatorResult FieldValidator::baseResult() const
{
    ValidatorResult r;
    r.source = source;
    r.sourceName = sourceName;
    r.sourcePageIndex = sourcePageIndex;
    r.sourcePageName = sourcePageName;
    return r;
}

std::optional<ValidatorResult> FieldValidator::validate() const
{
    if (!source)
        return std::nullopt;
    ValidatorResult r = baseResult();
    if (validationOverride) {
        r.valid = true;
        return r;
    }
    r.valid = holds(&r.errorMsg);
    // A tied card's image turns only a failure into a pass; errorMsg keeps the rule's text even
    // then.
    if (!r.valid && cardImageOverrides() && linkedFieldData &&
        !Xml::childText(linkedFieldData.node(), "imageFileName").isEmpty())
        r.valid = true;
    return r;
}
