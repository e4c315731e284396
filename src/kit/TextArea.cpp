#include "kit/TextArea.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
using PlainEditor = ReturnKeyEditor<QPlainTextEdit>;
} // namespace

TextArea::TextArea(QWidget *parent) : TextEditorBase(parent)
{
    auto *editor = new PlainEditor(this);
    m_editor = editor;
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setAutoFillBackground(false);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->document()->setDocumentMargin(0);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setTabChangesFocus(true);
    attachEditor(m_editor);
    connect(m_editor->document(), &QTextDocument::contentsChange, this, &TextArea::onContentsChange);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TextArea::onTextChanged);
    updateInputHints();
    applyEditorLook();
}

TextArea::~TextArea() = default;

// ---- text ------------------------------------------------------------------------------------------------

QString TextArea::text() const
{
    return m_editor->toPlainText();
}

void TextArea::setText(const QString &text)
{
    const QString t = limited(text, m_maxChars);
    if (t == m_editor->toPlainText())
        return;
    m_editor->setPlainText(t);
    m_editor->moveCursor(QTextCursor::End);
}

bool TextArea::isEditorEmpty() const
{
    return m_editor->document()->isEmpty();
}

void TextArea::onContentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    m_lastInsertEnd = position + added;
}

void TextArea::onTextChanged()
{
    if (m_limiting)
        return;
    QString text = m_editor->toPlainText();
    if (m_maxChars > 0 && text.size() > m_maxChars) {
        // Drop what does not fit of the text just inserted (before the cursor), never half a surrogate pair.
        const int end = qBound(0, m_lastInsertEnd, int(text.size()));
        const auto [start, stop] = overflowSpan(text, m_maxChars, end);
        m_limiting = true;
        QTextCursor c(m_editor->document());
        c.setPosition(start);
        c.setPosition(stop, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        m_editor->setTextCursor(c);
        m_limiting = false;
        text = m_editor->toPlainText();
    }
    noteTextChanged(text);
}

void TextArea::setEditorEnterKeyType(Qt::EnterKeyType type)
{
    static_cast<PlainEditor *>(m_editor)->enterKeyType = type;
}

void TextArea::setMaxChars(int maxChars)
{
    m_maxChars = qMax(0, maxChars);
    setText(text());
}

bool TextArea::isEditable() const
{
    return !m_editor->isReadOnly();
}

void TextArea::setEditable(bool editable)
{
    m_editor->setReadOnly(!editable);
}

bool TextArea::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_editor && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool isReturn = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (isReturn && returnKeyLabel() != ReturnKeyLabel::Default) {
            if (ke->modifiers() & Qt::ShiftModifier) {
                if (!m_editor->isReadOnly())
                    m_editor->textCursor().insertText(QStringLiteral("\n"));
            } else {
                emit enter();
            }
            return true;
        }
    }
    return TextEditorBase::eventFilter(watched, e);
}

// ---- look ------------------------------------------------------------------------------------------------

void TextArea::applyEditorPalette(const QPalette &palette)
{
    TextEditorBase::applyEditorPalette(palette);
    m_editor->viewport()->setPalette(palette);
}

QSizeF TextArea::editorSizeHint() const
{
    // Room for a few lines by default; fields give text areas their own height.
    const QFontMetricsF fm(m_editor->font());
    return QSizeF(fm.averageCharWidth() * 24, fm.lineSpacing() * 4);
}

QSizeF TextArea::editorMinimumSizeHint() const
{
    const QFontMetricsF fm(m_editor->font());
    return QSizeF(fm.averageCharWidth() * 4, fm.lineSpacing());
}

void TextArea::drawPrompt(QPainter &p)
{
    // The document has no margin, so the prompt starts where typed text does.
    const QRectF r = QRectF(m_editor->geometry());
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, prompt());
}
