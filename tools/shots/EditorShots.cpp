/*
 * Puts a sample lead into the shared Model, opens an Editor over it on a temporary stage widget
 * and saves a PNG for each page, plus shots of an open picker and of open date pop-ups. The lead
 * is set up before the Editor is built, and the stage becomes the pop-up root before anything can
 * open. At the end the editor, the pop-up root and the lead data are cleared, so a later run
 * starts without them.
 */
#include "EditorShots.h"

#include "Model.h"
#include "components/PickerListTitle.h"
#include "components/fields/editor/DateField.h"
#include "components/fields/editor/DropdownField.h"
#include "components/pages/FormPage.h"
#include "kit/Button.h"
#include "kit/KitRender.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "screens/Editor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Each round also waits 30 ms, so the default of five takes at least 150 ms. The wait gives
// timer-driven work time to run, which processing pending events alone would not.
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
}

// Returns null when the index is out of range, the page is not a FormPage or it holds no field of
// type F, so callers test the result before using it.
template<class F> F *firstField(Editor &editor, int page)
{
    auto *p = qobject_cast<FormPage *>(editor.pages.value(page).data());
    if (!p)
        return nullptr;
    for (const auto &f : p->fields)
        if (auto *hit = qobject_cast<F *>(f.data()))
            return hit;
    return nullptr;
}
} // namespace

QStringList shootEditor(const QString &outDir, const QString &device, QSize stageSize)
{
    QStringList written;
    QFile file(QStringLiteral(BOOTHWISE_SAMPLE_SHEET));
    if (!file.open(QIODevice::ReadOnly))
        return {QString()};
    Model &m = Model::getInstance();
    m.currentLead = XmlElement::parse(file.readAll());
    Xml::setChildText(m.currentLead.node(), "name", QStringLiteral("Anna Example"));
    Xml::setChildText(m.currentLead.node(), "createdShort", QStringLiteral("27/12/2026 10:00"));
    LeadReference ref;
    ref.id = QStringLiteral("1");
    ref.status = Model::LEAD_STATUS_INCOMPLETE;
    m.leads->setItems({ref});
    m.setLeadSelected(0);

    QWidget stage;
    stage.resize(stageSize);
    stage.show();
    PopUpManager::setRoot(&stage);
    auto *editor = new Editor(&stage);
    editor->setGeometry(0, 0, stageSize.width(), stageSize.height());
    editor->show();
    settle();
    auto shot = [&](const QString &name) {
        settle();
        const QString path =
            QDir(outDir).filePath(device + QStringLiteral("-editor-") + name + QStringLiteral(".png"));
        written << (Kit::renderToImage(&stage, 1.0, Qt::white).save(path) ? path : QString());
    };
    for (int i = 0; i < editor->pages.size(); ++i) {
        editor->container()->scrollToPage(i, 0);
        settle();
        shot(QStringLiteral("page%1").arg(i));
        // One picker shot is enough: once a written path contains "picker", later pages skip this
        // block.
        if (auto *dropdown = firstField<DropdownField>(*editor, i);
            dropdown && !written.join("").contains("picker")) {
            dropdown->picker->openList();
            shot(QStringLiteral("picker"));
            dropdown->picker->closeList();
            settle();
        }
        if (auto *date = firstField<DateField>(*editor, i)) {
            QTest::mouseClick(date->button, Qt::LeftButton);
            shot(QStringLiteral("date"));
            for (QWidget *p : PopUpManager::popUps())
                PopUpManager::removePopUp(p, true);
            settle();
        }
    }
    editor->dispose();
    delete editor;
    // The stage is a local widget that dies on return, so the manager must not keep it as root.
    PopUpManager::setRoot(nullptr);
    m.currentLead = XmlElement();
    m.leads->clear();
    settle();
    return written;
}
