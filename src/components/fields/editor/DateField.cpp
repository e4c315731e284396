/*
 * Shows the moment stored in the field's element as a button label and lets a spinner change it.
 * initialize() parses `value` for the first label, and both the label button and the calendar
 * button lead to openSpinner(). Each turn of the spinner goes straight back into `value` and onto
 * the label, while clear() empties both. Weak pointers to the callout and its spinner tell whether
 * one is open, since they reset themselves when the objects are deleted.
 */
#include "components/fields/editor/DateField.h"

#include "Model.h"
#include "Theme.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/DateTimeSpinner.h"
#include "kit/TextureAtlas.h"
#include "utils/DateUtil.h"

QDateTime DateField::parsed(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    // Unreadable text counts as unset.
    return DateUtil::parseW3CDTF(text);
}

QString DateField::format(const QDateTime &moment) const
{
    // The conversion can move the day: 23:30 UTC on 15 January reads as 16 January on a device at
    // UTC+1.
    const QDateTime local = moment.toLocalTime();
    if (editingMode == QLatin1String("time"))
        return m_locale.toString(local.time(), QLocale::ShortFormat);
    if (editingMode == QLatin1String("dateAndTime"))
        return m_locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
               m_locale.toString(local.time(), QLocale::ShortFormat);
    return m_locale.toString(local.date(), QLocale::LongFormat);
}

void DateField::initialize()
{
    FormField::initialize();
    const QString mode = Xml::childText(data.node(), "editingMode");
    // A missing or unknown mode becomes "date", so the other methods compare with the two
    // remaining names only.
    editingMode =
        mode == QLatin1String("time") || mode == QLatin1String("dateAndTime") ? mode : QStringLiteral("date");
    m_locale = QLocale(model->lang);

    const QDateTime value = parsed(readValue());
    button = new Button(value.isValid() ? format(value) : model->text(QStringLiteral("pleaseChoose")), this);
    button->setStyleName(Theme::BUTTON_DATE);
    button->setAccessibleName(accessibleFieldName());
    connect(button, &Button::triggered, this, &DateField::openSpinner);

    const quint32 tint = model->theme ? model->theme->COLOR_EDITOR_ICON : 0x003A6C;
    auto iconButton = [&](const char *icon, const QString &name) {
        auto *b = new Button(QString(), this);
        b->setStyleName(Theme::BUTTON_DELETE_DATE);
        if (model->atlas)
            b->setIcon(model->atlas->getTexture(QLatin1String(icon)), tint);
        b->setIconSize(QSizeF(62 * model->SCALE, 62 * model->SCALE));
        b->setAccessibleName(name);
        return b;
    };
    calButton = iconButton("icon_cal_64", accessibleFieldName());
    connect(calButton, &Button::triggered, this, &DateField::openSpinner);
    deleteButton = iconButton("icon_delete_64", model->text(QStringLiteral("delete")));
    connect(deleteButton, &Button::triggered, this, &DateField::clear);
}

void DateField::clear()
{
    writeValue(QString());
    button->setLabel(model->text(QStringLiteral("pleaseChoose")));
}

void DateField::openSpinner()
{
    // A second tap while the callout is open is ignored, so one field has at most one spinner.
    if (m_callout)
        return;
    auto *s = new DateTimeSpinner();
    s->setLocale(m_locale);
    s->setEditingMode(editingMode == QLatin1String("time") ? DateTimeSpinner::EditingMode::Time
                      : editingMode == QLatin1String("dateAndTime")
                          ? DateTimeSpinner::EditingMode::DateAndTime
                          : DateTimeSpinner::EditingMode::Date);
    // A missing or unreadable limit sets no bound on that side. An unset answer likewise leaves
    // the spinner at its own start value.
    if (const QDateTime min = parsed(Xml::childText(data.node(), "minDate")); min.isValid())
        s->setMinimum(min);
    if (const QDateTime max = parsed(Xml::childText(data.node(), "maxDate")); max.isValid())
        s->setMaximum(max);
    if (const QDateTime v = parsed(readValue()); v.isValid())
        s->setValue(v);
    // Connected after the start value: opening and closing without turning writes nothing.
    connect(s, &DateTimeSpinner::changed, this, [this, s] {
        writeValue(DateUtil::toW3CDTF(s->value()));
        button->setLabel(format(s->value()));
    });
    m_spinner = s;
    // The callout deletes its content when it closes.
    m_callout = Callout::show(s, button);
    // Without a callout nobody owns the spinner, so it is deleted here and m_spinner resets to
    // null.
    if (!m_callout)
        delete s;
}

DateField::~DateField()
{
    // A spinner left open must not point at a control that is gone.
    if (m_callout)
        m_callout->close();
}

int DateField::contentHeight(int) const
{
    return button ? button->sizeHint().height() : 0;
}

void DateField::layoutContent(const QRect &area)
{
    if (!button)
        return;
    const int h = button->sizeHint().height();
    const int side = int(64 * model->SCALE);
    // With SCALE 1 and an area 600 wide at x 0, the label button takes 440, the calendar icon
    // starts at 472 and the delete icon at 536. qMax keeps a narrow area from giving a negative
    // width.
    const int wide = qMax(0, area.width() - int(160 * model->SCALE));
    button->setGeometry(area.x(), area.y(), wide, h);
    // QRect::right() is x + width - 1, hence the + 1 to reach the true edge.
    deleteButton->setGeometry(area.right() + 1 - side, area.y(), side, side);
    calButton->setGeometry(area.right() + 1 - 2 * side, area.y(), side, side);
}
