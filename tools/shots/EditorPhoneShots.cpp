/*
 * Photographs the end of the lead editor twice, once with the sample sheet's mandatory rules in
 * force and once with them cleared. Each pass loads the lead into the shared Model before building
 * the editor for the current device kind, and tears that editor down before the next. The first
 * pass also shows the validation pop-up, built from the editor's own validateLead() result.
 */
#include "EditorPhoneShots.h"

#include "Model.h"
#include "components/popups/ValidationPopup.h"
#include "kit/KitRender.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "screens/Editor.h"
#include "screens/EditorPhone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace {
void settle(int rounds = 6)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// Failure shows only through `m.currentLead`, which the caller tests. The sheet is parsed anew on
// each call, so the two passes do not share their edits.
void openSampleLead(bool complete)
{
    Model &m = Model::getInstance();
    QFile file(QStringLiteral(BOOTHWISE_SAMPLE_SHEET));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m.currentLead = XmlElement::parse(file.readAll());
    if (!m.currentLead)
        return;
    Xml::setChildText(m.currentLead.node(), "name", QStringLiteral("Anna Example"));
    Xml::setChildText(m.currentLead.node(), "createdShort", QStringLiteral("27/12/2026 10:00"));
    if (complete) {
        // No rule left to break.
        for (pugi::xml_node f : Xml::descendants(m.currentLead.node(), "field"))
            Xml::setChildText(f, "mandatory", QString());
    }
    LeadReference ref;
    ref.id = QStringLiteral("1");
    ref.name = QStringLiteral("Anna Example");
    ref.status = Model::LEAD_STATUS_INCOMPLETE;
    // The list needs its single entry before index 0 can be selected.
    m.leads->setItems({ref});
    m.setLeadSelected(0);
}
} // namespace

QStringList shootEditorEnd(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    Model &m = Model::getInstance();
    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto save = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-editorend-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };
    const bool phone = m.isPhone;
    for (const bool complete : {false, true}) {
        openSampleLead(complete);
        if (!m.currentLead)
            return {QString()};
        std::unique_ptr<EditorBase> editor;
        if (phone)
            editor = std::make_unique<EditorPhone>(&stage);
        else
            editor = std::make_unique<Editor>(&stage);
        editor->setGeometry(QRect(QPoint(0, 0), stageSize));
        editor->show();
        settle();
        if (!complete) {
            if (phone)
                save(QStringLiteral("page0"));
            // The callback holds a bare pointer to the editor, so the pop-up has to be removed
            // before `editor` is reset.
            auto *popup = new ValidationPopup(QStringLiteral("overview"), {}, editor->validateLead(),
                                              [e = editor.get()](int index) { e->gotoPage(index); });
            PopUpManager::addPopUp(popup, true, true);
            popup->ensureInitialized();
            save(QStringLiteral("validation-popup"));
            PopUpManager::removePopUp(popup, true);
            settle();
        }
        // Page indexes start at 0, so the last of five pages, for example, is 4.
        editor->container()->scrollToPage(int(editor->pages.size()) - 1, 0);
        settle();
        save(complete ? QStringLiteral("end-valid") : QStringLiteral("end-invalid"));
        // dispose() needs the editor still alive, so it precedes the reset; settle() then runs
        // leftover events before the next editor is put on the stage.
        editor->dispose();
        editor.reset();
        settle();
    }
    PopUpManager::setRoot(nullptr);
    // The lead and the list are emptied, not put back to what they held before the call.
    m.currentLead = XmlElement();
    m.leads->clear();
    settle();
    return written;
}
