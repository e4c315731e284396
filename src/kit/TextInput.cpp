#include "kit/TextInput.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace {

using LineEditor = ReturnKeyEditor<QLineEdit>;

// Keeps the text within the limit by dropping what was just inserted before the cursor (QLineEdit's own
// maximum length would cut a surrogate pair in half).
class LengthLimit : public QValidator
{
public:
    using QValidator::QValidator;
    int maxChars = 0;

    State validate(QString &input, int &pos) const override
    {
        if (maxChars <= 0 || input.size() <= maxChars)
            return Acceptable;
        const auto [start, stop] = TextEditorBase::overflowSpan(input, maxChars, pos);
        input.remove(start, stop - start);
        pos = qMin(pos, start);
        return Acceptable;
    }
};

} // namespace

TextInput::TextInput(QWidget *parent) : TextEditorBase(parent)
{
    auto *editor = new LineEditor(this);
    m_editor = editor;
    m_editor->setFrame(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setMaxLength(32767);
    auto *limit = new LengthLimit(m_editor);
    m_editor->setValidator(limit);
    attachEditor(m_editor);
    connect(m_editor, &QLineEdit::textChanged, this, &TextInput::noteTextChanged);
    connect(m_editor, &QLineEdit::returnPressed, this, &TextInput::enter);
    updateInputHints();
    applyEditorLook();
}

TextInput::~TextInput() = default;

QString TextInput::text() const
{
    return m_editor->text();
}

void TextInput::setText(const QString &text)
{
    const QString t = limited(text, m_maxChars);
    if (t == m_editor->text())
        return;
    m_editor->setText(t);
}

bool TextInput::isEditorEmpty() const
{
    return m_editor->text().isEmpty();
}

bool TextInput::displayAsPassword() const
{
    return m_editor->echoMode() != QLineEdit::Normal;
}

void TextInput::setDisplayAsPassword(bool masked)
{
    m_editor->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    updateInputHints();
}

void TextInput::setEditorEnterKeyType(Qt::EnterKeyType type)
{
    static_cast<LineEditor *>(m_editor)->enterKeyType = type;
}

Qt::InputMethodHints TextInput::inputHints() const
{
    if (displayAsPassword())
        return Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    return TextEditorBase::inputHints();
}

void TextInput::setMaxChars(int maxChars)
{
    m_maxChars = qMax(0, maxChars);
    static_cast<LengthLimit *>(const_cast<QValidator *>(m_editor->validator()))->maxChars = m_maxChars;
    m_editor->setMaxLength(qMax(32767, m_maxChars + 2));
    setText(text());
}

bool TextInput::isEditable() const
{
    return !m_editor->isReadOnly();
}

void TextInput::setEditable(bool editable)
{
    m_editor->setReadOnly(!editable);
}

QSizeF TextInput::editorSizeHint() const
{
    return QSizeF(m_editor->sizeHint());
}

QSizeF TextInput::editorMinimumSizeHint() const
{
    return QSizeF(m_editor->minimumSizeHint());
}

void TextInput::drawPrompt(QPainter &p)
{
    // QLineEdit keeps a small horizontal margin before its text; the prompt starts where typed text does.
    const QRectF r = QRectF(m_editor->geometry()).adjusted(2, 0, -2, 0);
    const QFontMetricsF fm(p.font());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(prompt(), Qt::ElideRight, r.width()));
}
