// Applying a configuration reply to the model.
#include "controller/ServiceController.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "utils/Logger.h"

#include <QLocale>
#include <cmath>

namespace {
// Carries a parsed configuration reply into the model, saves it and announces it. A reply without
// a sheets element is turned away before the model is touched. The small helpers decide what a
// missing or malformed element means: a switch falls back to its default, while a text or number
// keeps the value held. Languages, colours, layout and localization are compared by digest, so
// that an unchanged part does not ask for a screen refresh. The signals go out last, and only
// after the save has succeeded.
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

// The only child of that name; none when it is absent or given more than once (a doubled switch matches
// nothing).
pugi::xml_node single(pugi::xml_node parent, const char *name)
{
    // Two send_images elements, for example, give the null node, so the switch is treated as if it
    // were absent.
    const pugi::xml_node first = parent.child(name);
    return first && !first.next_sibling(name) ? first : pugi::xml_node();
}

// The switch reads exactly `word`.
bool isExactly(pugi::xml_node config, const char *name, const char *word)
{
    // The comparison is case-sensitive: "True" does not switch on what expects "true". The null
    // node matches no word.
    const pugi::xml_node n = single(config, name);
    return n && Xml::text(n) == QLatin1String(word);
}

// A text value: taken when present, kept when absent.
void takeText(pugi::xml_node config, const char *name, QString &target)
{
    // An element that is present but empty still counts as present and replaces the value held.
    if (const pugi::xml_node n = config.child(name))
        target = Xml::text(n);
}

// A number of seconds: surrounding blanks ignored, an empty text is 0; a text that is no number keeps the
// value held, with a log line.
void takeNumber(pugi::xml_node config, const char *name, double &target)
{
    const pugi::xml_node n = config.child(name);
    if (!n)
        return;
    const QString text = Xml::text(n).trimmed();
    if (text.isEmpty()) {
        target = 0;
        return;
    }
    bool ok = false;
    // The C locale reads "1.5" the same way whatever language the device uses. The finite check
    // turns away "inf" and "nan", which the conversion accepts as numbers.
    const double value = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(value))
        target = value;
    else
        log(QStringLiteral("ServiceController: getConfigResult: ") + QLatin1String(name) +
            QStringLiteral(" is no number, kept ") + QString::number(target));
}

QList<XmlElement> childElements(const XmlElement &doc, pugi::xml_node parent, const char *name)
{
    QList<XmlElement> out;
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name))
        out.append(doc.sub(n));
    return out;
}
} // namespace

void ServiceController::getConfigResult(const XmlElement &reply)
{
    Model &m = Model::getInstance();
    const pugi::xml_node root = reply.node();

    // Only the presence of the element is tested; an empty sheets element is accepted and leaves
    // the template list empty.
    if (!root.child("sheets")) {
        const pugi::xml_node msg = root.child("msg");
        if (msg) {
            const QString text = Xml::text(msg);
            showError(text);
            log(QStringLiteral("ServiceController: getConfigResult: Error: ") + text);
        } else {
            showError(QStringLiteral("Unknown configuration error. (getConfigResult)"));
            log(QStringLiteral(
                "ServiceController: getConfigResult: Error: Unknown configuration error. No Sheets in XML"));
        }
        return;
    }

    // Without a config element this is the null node, on which pugixml lookups find nothing. The
    // switches then take their defaults, and the texts, numbers, languages and users keep their
    // values.
    const pugi::xml_node config = root.child("config");
    m.debug = isExactly(config, "enabled_debug", "true");
    m.sendAPIData = isExactly(config, "send_api_data", "true");
    // The one switch that is on by default: images are sent unless the text is exactly "false".
    m.sendImages = !isExactly(config, "send_images", "false");
    m.dbEnabled = isExactly(config, "enabled_local_db", "true");
    m.sendContentEnabled = isExactly(config, "enabled_send_content", "true");
    m.customerModeEnabled = isExactly(config, "customer_mode", "true");
    takeText(config, "customer_mode_pw", m.customerModePassword);
    takeNumber(config, "customer_mode_timer_1", m.customerModeTimer1);
    takeNumber(config, "customer_mode_timer_2", m.customerModeTimer2);
    takeText(config, "upload_pass", m.uploadPass);
    takeText(config, "delete_pass", m.deletePass);
    takeText(config, "delete_lead_pass", m.deleteLeadPass);
    const bool multimedia = isExactly(config, "multimedia_mode", "true");
    // Compared before the assignment below, which overwrites the old mode.
    if (multimedia != m.multimediaMode)
        m.requireScreenRefresh = true;
    m.multimediaMode = multimedia;

    // Every template of every `sheets` element, in document order.
    QList<XmlElement> sheets;
    for (pugi::xml_node s = root.child("sheets"); s; s = s.next_sibling("sheets"))
        sheets += childElements(reply, s, "sheet");
    m.sheets->setItems(sheets);
    // The templates are replaced on each accepted reply, so an old index could point to another
    // template or past the end of the list.
    m.sheetSelected = 0;

    if (const pugi::xml_node languages = config.child("languages")) {
        const QList<XmlElement> received = childElements(reply, languages, "language");
        // An unchanged list leaves the selected language alone. A changed or first list selects
        // its first entry, because the old index may no longer fit.
        if (m.languages->isEmpty() || digestOf(m.languages->items()) != digestOf(received)) {
            m.languages->setItems(received);
            m.setLang(0, false);
            m.requireScreenRefresh = true;
        }
    }

    if (const pugi::xml_node ocr = config.child("ocr_languages"))
        m.ocrLanguages = XmlElement::deepCopy(ocr);

    if (const pugi::xml_node users = config.child("users")) {
        // Users are replaced without a comparison, so each accepted reply that lists users also
        // sets the selection back to the first one.
        m.users->setItems(childElements(reply, users, "user"));
        m.userSelected = 0;
    }

    if (const pugi::xml_node colors = config.child("styles").child("colors")) {
        const XmlElement received = reply.sub(colors);
        // The null test comes first because before the first configuration there is nothing to
        // digest.
        if (m.colors.isNull() || digestOf(m.colors) != digestOf(received)) {
            m.colors = XmlElement::deepCopy(colors);
            if (m.theme)
                m.theme->parseXMLColors();
            m.requireScreenRefresh = true;
        }
    }

    if (const pugi::xml_node layout = config.child("layout")) {
        const XmlElement received = reply.sub(layout);
        if (m.layout.isNull() || digestOf(m.layout) != digestOf(received)) {
            m.layout = XmlElement::deepCopy(layout);
            m.requireScreenRefresh = true;
        }
    }

    if (const pugi::xml_node local = config.child("localization")) {
        const XmlElement received = reply.sub(local);
        if (m.local.isNull() || digestOf(m.local) != digestOf(received)) {
            m.local = XmlElement::deepCopy(local);
            m.requireScreenRefresh = true;
        }
    }

    // Not stored: the chain ends here with the error; the model keeps the new configuration, and the
    // next save that succeeds writes it.
    if (!StorageController::getInstance().saveConfig()) {
        log(QStringLiteral("ServiceController: getConfigResult ERROR: the configuration could not be saved"));
        showError(QStringLiteral("The configuration could not be saved."));
        return;
    }
    // Sent after the save, so listeners can count on the configuration being stored as well as
    // held in the model.
    emit configEvent(ConfigEvent{ConfigEvent::DATA_CHANGED});
    // Closed before the content update is requested, so that a popup opened by a directly
    // connected listener is not closed here.
    if (m_popup)
        m_popup->remove();
    emit contentUpdateRequested();
}
