/*
 * Runs the single-line TextInput and the multi-line TextArea through the same expectations on text
 * limits, change signals, focus, skins and formats. The Input adapter builds one of the two inside
 * a plain host widget and forwards each call to it, so a test body is written once and takes its
 * kind from a multiLine column or a loop. Tests for behaviour that belongs to one class create
 * that class directly. Keys are sent to the inner editor, while signals, skins and text are read
 * from the outer control. The scale and the current style registry are global: initTestCase sets
 * both, and a test that installs a registry has to take it out again.
 */
#include "kit/StyleRegistry.h"
#include "kit/TextArea.h"
#include "kit/TextInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <memory>

namespace {

const QString EMOJI = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 code units

// Drives either kind of input the same way.
struct Input
{
    // Owns the control through Qt's parent-child tree. The two raw pointers below only refer to
    // it, and exactly one of them is set, which is what every forwarding method tests for.
    std::unique_ptr<QWidget> host;
    TextInput *line = nullptr;
    TextArea *area = nullptr;

    explicit Input(bool multiLine)
    {
        host = std::make_unique<QWidget>();
        if (multiLine)
            area = new TextArea(host.get());
        else
            line = new TextInput(host.get());
        // No layout is involved, so the size is given by hand: 300 by 120 leaves a margin of 20
        // pixels inside the 320 by 140 host.
        widget()->setGeometry(0, 0, 300, 120);
        host->resize(320, 140);
    }
    // The cast gives both branches of the conditional a common type; TextInput and TextArea
    // pointers have none of their own.
    QWidget *widget() const { return line ? static_cast<QWidget *>(line) : area; }
    QWidget *editor() const { return line ? static_cast<QWidget *>(line->editor()) : area->editor(); }
    QString text() const { return line ? line->text() : area->text(); }
    void setText(const QString &t) { line ? line->setText(t) : area->setText(t); }
    void setMaxChars(int n) { line ? line->setMaxChars(n) : area->setMaxChars(n); }
    void setEditable(bool e) { line ? line->setEditable(e) : area->setEditable(e); }
    // Positions count UTF-16 code units, so an emoji before the cursor moves the position on by
    // two.
    void setCursor(int pos)
    {
        if (line) {
            line->editor()->setCursorPosition(pos);
        } else {
            // textCursor() returns a copy. Moving it changes nothing in the editor until it is
            // handed back with setTextCursor().
            QTextCursor c = area->editor()->textCursor();
            c.setPosition(pos);
            area->editor()->setTextCursor(c);
        }
    }
    // Inserts at the cursor as a paste does.
    void paste(const QString &t) { line ? line->editor()->insert(t) : area->editor()->insertPlainText(t); }
    Skin skin() const { return line ? line->currentBackgroundSkin() : area->currentBackgroundSkin(); }
    // Passing std::nullopt leaves the disabled skin as it is rather than clearing it. The focus
    // test depends on this to reach a disabled control that has no skin for that state.
    void setSkins(const Skin &normal, const Skin &focused, std::optional<Skin> disabled)
    {
        if (line) {
            line->setBackgroundSkin(normal);
            line->setBackgroundFocusedSkin(focused);
            if (disabled)
                line->setBackgroundDisabledSkin(*disabled);
        } else {
            area->setBackgroundSkin(normal);
            area->setBackgroundFocusedSkin(focused);
            if (disabled)
                area->setBackgroundDisabledSkin(*disabled);
        }
    }
    // The spies look up signals by name at run time with SIGNAL(), so a plain QObject is enough
    // and one line serves both classes.
    QObject *signalSource() const { return widget(); }
};

// Focus changes reach a widget only while its window is active, so the focus tests call this
// first. It has to return void because QVERIFY leaves the function with a bare return when it
// fails.
void showActive(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class TestKitInputs : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the other slots. Scale 1.0 makes the pixel numbers below hold as
    // written, for instance a font of size 28 giving 28 pixels, and with no current registry no
    // styling can change paddings or skins behind a test's back.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Kit::setScale(1.0);
        StyleRegistry::setCurrent(nullptr);
    }

    void changed_firesOnEveryKeystrokeAndOnSetText_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("TextInput") << false;
        QTest::newRow("TextArea") << true;
    }

    void changed_firesOnEveryKeystrokeAndOnSetText()
    {
        QFETCH(bool, multiLine);
        Input in(multiLine);
        QSignalSpy changed(in.signalSource(), SIGNAL(changed()));
        // Stores the text as a listener sees it during the signal. The count alone would not show
        // whether the control updates its text before or after it emits.
        QStringList seen;
        auto note = [&] { seen << in.text(); };
        if (in.line)
            connect(in.line, &TextInput::changed, this, note);
        else
            connect(in.area, &TextArea::changed, this, note);
        QTest::keyClicks(in.editor(), QStringLiteral("abc"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(seen, QStringList({"a", "ab", "abc"}));
        QTest::keyClick(in.editor(), Qt::Key_Backspace);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(in.text(), QStringLiteral("ab"));
        in.setText(QStringLiteral("set"));
        QCOMPARE(changed.count(), 5);
        // Setting the text that is already there is no change, so the count stays at 5. Clearing
        // it afterwards is one, which makes 6.
        in.setText(QStringLiteral("set"));
        QCOMPARE(changed.count(), 5);
        in.setText(QString());
        QCOMPARE(changed.count(), 6);
    }

    // Each row gives a starting text, a cursor position, a pasted text, a limit and the result,
    // once for each kind of input. The limit counts UTF-16 code units, not visible characters, so
    // the emoji uses up two.
    void maxChars_keepsSurrogatePairsWhole_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("expected");
        for (bool multi : {false, true}) {
            const char *kind = multi ? "area" : "input";
            // Four units are taken and the limit is 5, which leaves room for half of the pair.
            // Half a pair is not valid text, so nothing is inserted.
            QTest::addRow("%s: pair does not fit", kind) << multi << "abcd" << 4 << EMOJI << 5 << "abcd";
            // The same paste with a limit of 6: 4 + 2 fits exactly, so the limit itself is still
            // allowed.
            QTest::addRow("%s: pair fits exactly", kind)
                << multi << "abcd" << 4 << EMOJI << 6 << QString("abcd" + EMOJI);
            // Six units with a limit of 7 leave room for one, so only X goes in at position 3. The
            // excess is cut from the pasted text; the existing "def" behind the cursor is kept.
            QTest::addRow("%s: overflow of a paste in the middle", kind)
                << multi << "abcdef" << 3 << "XYZ" << 7 << "abcXdef";
            // Two units of room would take "c" and the first half of the emoji. The cut moves back
            // to "c", and the "d" behind the pair is not pulled forward to fill the gap, so the
            // result has 3 units although 4 are allowed.
            QTest::addRow("%s: cut falls inside a pair", kind)
                << multi << "ab" << 2 << QString("c" + EMOJI + "d") << 4 << "abc";
            // A limit of 0 means no limit, not an empty field.
            QTest::addRow("%s: no limit", kind)
                << multi << "ab" << 2 << QString(EMOJI + EMOJI) << 0 << QString("ab" + EMOJI + EMOJI);
        }
    }

    void maxChars_keepsSurrogatePairsWhole()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, initial);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(int, maxChars);
        QFETCH(QString, expected);
        Input in(multiLine);
        // The limit is in force before the text is set. Every initial text in the table fits its
        // limit, so setText() cuts nothing here and the paste is what gets tested.
        in.setMaxChars(maxChars);
        in.setText(initial);
        in.setCursor(cursor);
        // Created after the setup, so the signal from setText() is not counted.
        QSignalSpy changed(in.signalSource(), SIGNAL(changed()));
        in.paste(pasted);
        QCOMPARE(in.text(), expected);
        // A paste that is rejected whole must stay silent. One that is shortened still reports a
        // single change, not one for the insertion and another for the cut.
        QCOMPARE(changed.count(), expected == initial ? 0 : 1);
        // The text is valid UTF-16 throughout.
        QCOMPARE(QString::fromUtf8(in.text().toUtf8()), in.text());
    }

    void maxChars_setTextKeepsTheBeginning_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("TextInput") << false;
        QTest::newRow("TextArea") << true;
    }

    void maxChars_setTextKeepsTheBeginning()
    {
        QFETCH(bool, multiLine);
        Input in(multiLine);
        // "abcd" and the emoji make 6 units. Cutting at 5 would split the pair, so 4 units remain,
        // by the same rule as for a paste.
        in.setMaxChars(5);
        in.setText("abcd" + EMOJI);
        QCOMPARE(in.text(), QStringLiteral("abcd"));
        // The limit is lifted first; otherwise "abcdef" would be cut to five units and the later
        // shortening would start from a different text.
        in.setMaxChars(0);
        in.setText("abcdef");
        QSignalSpy changed(in.signalSource(), SIGNAL(changed()));
        // Lowering the limit shortens the text that is there, and says so.
        in.setMaxChars(3);
        QCOMPARE(in.text(), QStringLiteral("abc"));
        QCOMPARE(changed.count(), 1);
        // The text already fills the limit of 3, so typed keys have no room and are dropped
        // instead of pushing out older characters.
        QTest::keyClicks(in.editor(), QStringLiteral("xyz"));
        QCOMPARE(in.text(), QStringLiteral("abc"));
    }

    void notEditable_ignoresTyping()
    {
        for (bool multi : {false, true}) {
            Input in(multi);
            in.setText(QStringLiteral("keep"));
            in.setEditable(false);
            // Created after setText() and setEditable(), so a count of 0 speaks for the key
            // presses alone.
            QSignalSpy changed(in.signalSource(), SIGNAL(changed()));
            QTest::keyClicks(in.editor(), QStringLiteral("xy"));
            QCOMPARE(in.text(), QStringLiteral("keep"));
            QCOMPARE(changed.count(), 0);
        }
    }

    // The label is checked through the input method query because that is where an on-screen
    // keyboard learns which action its return key should show.
    void textInput_returnEmitsEnterAndLabelReachesInputMethod()
    {
        TextInput input;
        QSignalSpy enter(&input, &TextInput::enter);
        QCOMPARE(input.editor()->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyDefault));
        input.setReturnKeyLabel(TextInput::ReturnKeyLabel::Next);
        QCOMPARE(input.returnKeyLabel(), TextInput::ReturnKeyLabel::Next);
        QCOMPARE(input.editor()->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyNext));
        input.setReturnKeyLabel(TextInput::ReturnKeyLabel::Go);
        QCOMPARE(input.editor()->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyGo));
        QTest::keyClicks(input.editor(), QStringLiteral("pw"));
        QTest::keyClick(input.editor(), Qt::Key_Return);
        // Key_Return is the main key and Key_Enter the one on the number pad. Both have to emit
        // enter(), hence the count of 2, and neither may alter the text.
        QTest::keyClick(input.editor(), Qt::Key_Enter);
        QCOMPARE(enter.count(), 2);
        QCOMPARE(input.text(), QStringLiteral("pw"));
    }

    // The label decides what return does in a multi-line field: with the default one it breaks the
    // line, with another such as Next it emits enter() and leaves the text alone. Shift+Return
    // breaks the line even then, so multi-line text can still be typed.
    void textArea_returnKey_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("enters");
        QTest::newRow("default label starts a line")
            << int(TextInput::ReturnKeyLabel::Default) << 0 << "a\nb" << 0;
        QTest::newRow("next label moves on") << int(TextInput::ReturnKeyLabel::Next) << 0 << "ab" << 1;
        QTest::newRow("shift+return starts a line")
            << int(TextInput::ReturnKeyLabel::Next) << int(Qt::ShiftModifier) << "a\nb" << 0;
    }

    void textArea_returnKey()
    {
        QFETCH(int, label);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, enters);
        TextArea area;
        // TextArea shares the label enum declared in TextInput. The test data carries it as an
        // int, so it is converted back here.
        area.setReturnKeyLabel(TextInput::ReturnKeyLabel(label));
        QSignalSpy enter(&area, &TextArea::enter);
        QTest::keyClick(area.editor(), Qt::Key_A);
        // Typed between "a" and "b", so a line break shows up as "a\nb" and its absence as "ab".
        QTest::keyClick(area.editor(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QTest::keyClick(area.editor(), Qt::Key_B);
        QCOMPARE(area.text(), text);
        QCOMPARE(enter.count(), enters);
    }

    void focus_switchesSkinAndSignals_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("TextInput") << false;
        QTest::newRow("TextArea") << true;
    }

    void focus_switchesSkinAndSignals()
    {
        QFETCH(bool, multiLine);
        Input in(multiLine);
        // Two different fills, so that comparing the fill is enough to tell which skin is in use.
        const Skin normal = Skin::color(0x101010), focused = Skin::color(0x202020);
        in.setSkins(normal, focused, std::nullopt);
        showActive(in.host.get());
        // The window gives its only input the focus when it opens.
        in.widget()->clearFocus();
        QSignalSpy focusIn(in.signalSource(), SIGNAL(focusIn()));
        QSignalSpy focusOut(in.signalSource(), SIGNAL(focusOut()));
        QCOMPARE(in.skin().fill, normal.fill);
        // Focus is requested on the outer control but must arrive at the inner editor, as that is
        // the widget that receives the keys.
        in.widget()->setFocus();
        QVERIFY(in.editor()->hasFocus());
        QCOMPARE(focusIn.count(), 1);
        QCOMPARE(in.skin().fill, focused.fill);
        in.widget()->clearFocus();
        QVERIFY(!in.editor()->hasFocus());
        QCOMPARE(focusOut.count(), 1);
        QCOMPARE(in.skin().fill, normal.fill);
        // A touch on the padding focuses the editor too.
        QTest::mouseClick(in.widget(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(in.editor()->hasFocus());
        QCOMPARE(focusIn.count(), 2);
        // Disabled without a disabled skin: the normal skin.
        in.widget()->setEnabled(false);
        QCOMPARE(in.skin().fill, normal.fill);
        // The disabled skin arrives while the control is already disabled and must take effect at
        // once, without waiting for another state change.
        in.setSkins(normal, focused, Skin::color(0x303030));
        QCOMPARE(in.skin().fill, QColor(0x303030));
    }

    void textInput_formatsFollowTheState()
    {
        TextInput input;
        const TextFormat text(QStringLiteral("Helvetica"), 28, 0x333333);
        const TextFormat disabled(QStringLiteral("Helvetica"), 28, 0x8A8A8A);
        const TextFormat prompt(QString(), 20, 0xAAAAAA);
        input.setTextFormat(text);
        input.setDisabledTextFormat(disabled);
        input.setPromptFormat(prompt);
        QCOMPARE(input.editor()->font().pixelSize(), 28);
        QCOMPARE(input.editor()->palette().color(QPalette::Text).rgb(), QColor(0x333333).rgb());
        QCOMPARE(input.currentPromptFormat(), prompt);
        input.setEnabled(false);
        QCOMPARE(input.currentTextFormat(), disabled);
        // A disabled widget paints from the Disabled group of its palette, so the colour has to be
        // present in that group and is read from there explicitly.
        QCOMPARE(input.editor()->palette().color(QPalette::Disabled, QPalette::Text).rgb(),
                 QColor(0x8A8A8A).rgb());
        // No disabled prompt format: the prompt keeps its own.
        QCOMPARE(input.currentPromptFormat(), prompt);
        // Set while the control is disabled: from here on the prompt switches from its own format
        // to this one.
        input.setDisabledPromptFormat(text);
        QCOMPARE(input.currentPromptFormat(), text);
    }

    void focusedFormats_applyOnlyWhileFocused_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("TextInput") << false;
        QTest::newRow("TextArea") << true;
    }

    // A dark focused skin needs light text: the focused formats replace the normal ones only while the
    // control has the focus, in the editor's colour as well as in the prompt.
    void focusedFormats_applyOnlyWhileFocused()
    {
        QFETCH(bool, multiLine);
        Input in(multiLine);
        const TextFormat text(QString(), 28, 0x000000), focusedText(QString(), 28, 0xFFFFFF);
        const TextFormat prompt(QString(), 28, 0x9A9A9A), focusedPrompt(QString(), 28, 0xB4C3D0);
        // These lambdas hide which class is in use, and since they ask the control anew on each
        // call, the same comparison can be repeated after every focus change.
        auto current = [&in] {
            return in.line ? in.line->currentTextFormat() : in.area->currentTextFormat();
        };
        auto currentPrompt = [&in] {
            return in.line ? in.line->currentPromptFormat() : in.area->currentPromptFormat();
        };
        if (in.line) {
            in.line->setTextFormat(text);
            in.line->setPromptFormat(prompt);
            in.line->setFocusedTextFormat(focusedText);
            in.line->setFocusedPromptFormat(focusedPrompt);
        } else {
            in.area->setTextFormat(text);
            in.area->setPromptFormat(prompt);
            in.area->setFocusedTextFormat(focusedText);
            in.area->setFocusedPromptFormat(focusedPrompt);
        }
        showActive(in.host.get());
        in.widget()->clearFocus();
        // Reads the colour from the editor's palette. The format getters could be right while the
        // editor still painted in the old colour, for example black on a dark focused skin.
        auto editorText = [&in] {
            return in.editor()->palette().color(QPalette::Active, QPalette::Text).rgb();
        };
        QCOMPARE(current(), text);
        QCOMPARE(currentPrompt(), prompt);
        QCOMPARE(editorText(), QColor(Qt::black).rgb());
        in.widget()->setFocus();
        QVERIFY(in.editor()->hasFocus());
        QCOMPARE(current(), focusedText);
        QCOMPARE(currentPrompt(), focusedPrompt);
        QCOMPARE(editorText(), QColor(0xFFFFFF).rgb());
        in.widget()->clearFocus();
        QCOMPARE(current(), text);
        QCOMPARE(editorText(), QColor(Qt::black).rgb());
    }

    void textInput_passwordMasksOnlyTheDisplay()
    {
        TextInput input;
        input.setDisplayAsPassword(true);
        QTest::keyClicks(input.editor(), QStringLiteral("secret"));
        QCOMPARE(input.text(), QStringLiteral("secret"));
        // Compared only for being different, because the mask character comes from the widget
        // style and may vary by platform.
        QVERIFY(input.editor()->displayText() != QStringLiteral("secret"));
        // Tells an input method to treat the text as hidden, which masking the display alone would
        // not do.
        QVERIFY(input.editor()->inputMethodHints() & Qt::ImhHiddenText);
        input.setDisplayAsPassword(false);
        QCOMPARE(input.editor()->displayText(), QStringLiteral("secret"));
    }

    void accessibleName_isThePromptUntilNamed()
    {
        TextInput input;
        input.setPrompt(QStringLiteral("Customer"));
        QCOMPARE(input.editor()->accessibleName(), QStringLiteral("Customer"));
        input.setAccessibleName(QStringLiteral("Customer number"));
        // The prompt changes after a name was given. The explicit name must win, or a later prompt
        // would overwrite what a screen reader announces.
        input.setPrompt(QStringLiteral("Other prompt"));
        QCOMPARE(input.editor()->accessibleName(), QStringLiteral("Customer number"));
        QCOMPARE(input.accessibleName(), QStringLiteral("Customer number"));
    }

    void sizeHint_coversPaddingsAndMinimums()
    {
        TextInput input;
        // The order is top, right, bottom, left. Height therefore grows by 14 + 10 = 24 and width
        // by 14 + 14 = 28.
        input.setPaddings(14, 14, 10, 14);
        const QSize editor = input.editor()->sizeHint();
        QCOMPARE(input.sizeHint().height(), editor.height() + 24);
        QCOMPARE(input.sizeHint().width(), editor.width() + 28);
        input.setMinHeight(88);
        input.setMinWidth(400);
        // Minimums act as a floor on the whole control, paddings included, and not as an addition.
        // The content height still wins if it is more than 88.
        QCOMPARE(input.sizeHint(), QSize(400, qMax(88, editor.height() + 24)));
        // The touch height is a second floor. At 120 it exceeds the minimum height of 88, so the
        // larger one counts.
        input.setMinTouchHeight(120);
        QCOMPARE(input.sizeHint().height(), 120);
        input.resize(400, 120);
        input.show();
        // The editor fills what the paddings leave: 372 by 96, starting at 14, 14.
        QCOMPARE(input.editor()->geometry(), QRect(14, 14, 400 - 28, 120 - 24));
    }

    void styling_runsOnInitialisationByClassKeyAndName()
    {
        StyleRegistry reg;
        QStringList ran;
        // Stylings are keyed by class name and receive a plain QWidget. The cast holds because
        // this one is registered under the TextInput key.
        reg.setDefault(QStringLiteral("TextInput"), [&](QWidget *w) {
            ran << "input default";
            static_cast<TextInput *>(w)->setPaddings(14, 14, 10, 14);
        });
        reg.add(QStringLiteral("TextInput"), QStringLiteral("input-dropdown-search"), [&](QWidget *w) {
            ran << "input search";
            static_cast<TextInput *>(w)->setBackgroundFocusedSkin(Skin::color(0xFFFFFF));
        });
        reg.setDefault(QStringLiteral("TextArea"), [&](QWidget *) { ran << "area default"; });
        StyleRegistry::setCurrent(&reg);
        {
            // The inner block destroys the widgets while the registry they were styled from is
            // still installed and alive.
            QWidget host;
            auto *plain = new TextInput(&host);
            auto *search = new TextInput(&host);
            search->setStyleName(QStringLiteral("input-dropdown-search"));
            auto *area = new TextArea(&host);
            QVERIFY(ran.isEmpty()); // nothing styles in a constructor
            // Showing the host initialises its children, and this is when each looks up its
            // styling. The style name set after construction is therefore still taken into
            // account.
            host.show();
            QCOMPARE(ran.count("input default"), 1);
            QCOMPARE(ran.count("input search"), 1);
            QCOMPARE(ran.count("area default"), 1);
            QCOMPARE(plain->paddingTop(), 14.0);
            QVERIFY(search->paddingTop() != 14.0); // a named styling replaces the default one
            // Once initialised, a control restyles as soon as its names change. With no names left
            // it falls back to the default, which raises that count from 1 to 2.
            search->setStyleNames({});
            QCOMPARE(ran.count("input default"), 2);
            Q_UNUSED(area);
        }
        // The registry is a local object, so the global pointer has to be reset before it goes out
        // of scope.
        StyleRegistry::setCurrent(nullptr);
    }
};

QTEST_MAIN(TestKitInputs)
#include "tst_kit_inputs.moc"
