#pragma once

#include "components/fields/editor/FormField.h"

#include <QPointer>

class Label;
class PagingScrollContainer;
struct HtmlSection;

// "Text": a fixed text of the template in the current language (`value/lang`), shown as HTML with tappable
// links when it holds an anchor and as plain text otherwise. A link moves the editor to a page ("event:N"),
// asks for a cached content file ("content:MD5") or opens a web, mail or telephone address in the system.
class TextBlockField : public FormField
{
    Q_OBJECT
public:
    static constexpr int MAX_CHARS = 5000;
    static constexpr int MAX_BODY_WIDTH = 2000;
    static inline const QString TOO_LONG_TEXT = QStringLiteral("to many characters");

    TextBlockField(const XmlElement &data, ValidatorLookup getValidatorByFieldID,
                   PagingScrollContainer *scrollContainer = nullptr, QWidget *parent = nullptr);

    // Shown instead of the template's text when set and not empty; set before the control initialises.
    QString alternativeText;
    QPointer<PagingScrollContainer> scrollContainer;
    Label *body() const { return m_body; }

    // Whether a text holds a link (an anchor whose tags stand on one line).
    static bool containsLink(const QString &text);
    // Acts on one link target.
    void openLink(const QString &href);

signals:
    // A link to the cached content file with this digest was tapped.
    void contentRequested(const QString &md5);

protected:
    void initialize() override;
    int contentHeight(int width) const override;
    void layoutContent(const QRect &area) override;

private:
    void linkTriggered(const QList<HtmlSection> &sections);

    Label *m_body = nullptr;
};
