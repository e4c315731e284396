/*
 * Picks the template text for the current language, shows it in a label and acts on taps on its
 * links. initialize() decides once whether the text holds a link, and only then installs the link
 * renderer, whose signal leads through linkTriggered() to openLink(). That method sorts targets by
 * their prefix first and by URL scheme last.
 */
#include "components/fields/editor/TextBlockField.h"

#include "Model.h"
#include "Theme.h"
#include "controller/ContentDisplayController.h"
#include "kit/Label.h"
#include "kit/PagingScrollContainer.h"
#include "linktext/LinkTextRenderer.h"
#include "utils/Logger.h"
#include "utils/validators/FieldValidator.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

TextBlockField::TextBlockField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                               PagingScrollContainer *scrollContainer, QWidget *parent)
    : FormField(data, std::move(getValidatorByFieldID), parent), scrollContainer(scrollContainer)
{
}

bool TextBlockField::containsLink(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("<s*a[^>]*>(.*?)<s*/s*a>"));
    return link.match(text).hasMatch();
}

void TextBlockField::initialize()
{
    FormField::initialize();
    QString text;
    const std::string lang = Xml::u8(model->lang);
    for (pugi::xml_node l : data.node().child("value").children("lang")) {
        // The first matching entry wins. Without a match the text stays empty, and contentHeight()
        // then reserves no room unless alternativeText is set.
        if (lang == l.attribute("lang").value()) {
            text = Xml::text(l);
            break;
        }
    }
    const bool linked = containsLink(text);
    m_body = new Label(this);
    // Only linked texts are rendered as HTML; any other markup shows as written.
    m_body->setStyleName(linked ? Theme::LEAD_TEXT_FIELD : Theme::LEAD_TEXT_FIELD_DEFAULT);
    m_body->setWordWrap(true);
    if (!alternativeText.isEmpty())
        m_body->setText(alternativeText);
    else if (text.size() < MAX_CHARS)
        m_body->setText(text);
    else
        m_body->setText(TOO_LONG_TEXT);
    m_body->setAccessibleName(accessibleFieldName());
    if (linked) {
        m_body->setHtmlMode(true);
        m_body->setSimplifiedHitTest(false);
        // Set before textRenderer() is asked for, since the signal can only be connected when the
        // label's renderer is a LinkTextRenderer.
        m_body->setTextRendererFactory([](Label *) { return new LinkTextRenderer(); });
        if (auto *r = qobject_cast<LinkTextRenderer *>(m_body->textRenderer()))
            connect(r, &LinkTextRenderer::triggered, this, &TextBlockField::linkTriggered);
    }
}

void TextBlockField::linkTriggered(const QList<HtmlSection> &sections)
{
    for (const HtmlSection &s : sections) {
        const auto href = s.attributes.constFind(QStringLiteral("href"));
        // Sections without an href are passed over; each one that has it is opened in turn.
        if (href != s.attributes.cend())
            openLink(*href);
    }
}

void TextBlockField::openLink(const QString &href)
{
    // "event:3" leaves "3" after its six leading characters and scrolls to page 3, while a
    // negative number is raised to 0. Without a scroll container, or once it is destroyed, the
    // link does nothing.
    if (href.startsWith(QLatin1String("event"))) {
        // "event:N": the page of that index; a text that is no number means the first page.
        const int page = qMax(0, FieldValidator::toInt32(href.mid(6)));
        if (scrollContainer)
            scrollContainer->scrollToPage(page, 1.0);
        return;
    }
    if (href.startsWith(QLatin1String("content"))) {
        // Skips the eight characters of "content:". Listeners get the digest before the display is
        // asked to show it.
        const QString md5 = href.mid(8);
        emit contentRequested(md5);
        // The display ignores a digest that is not cached.
        ContentDisplayController::getInstance().showContent(md5);
        return;
    }
    const QUrl url(href);
    const QString scheme = url.scheme().toLower();
    // A target without a scheme, such as a bare host name, has an empty scheme here and ends in
    // the log.
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Anything else could start a program or open a local file.
    Logger::getInstance().log(
        QStringLiteral("TextBlockField: link not opened, scheme \"%1\" is not allowed").arg(scheme));
}

int TextBlockField::contentHeight(int width) const
{
    if (!m_body || m_body->text().isEmpty())
        return 0;
    // The same cap as in layoutContent(): for a width of 2400 both use 2000, so the height is
    // measured at the width where the text really wraps.
    return m_body->heightForWidth(qMin(width, MAX_BODY_WIDTH));
}

void TextBlockField::layoutContent(const QRect &area)
{
    if (!m_body)
        return;
    const int w = qMin(area.width(), MAX_BODY_WIDTH);
    m_body->setGeometry(area.x(), area.y(), w, contentHeight(area.width()));
}
