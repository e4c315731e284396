#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class ShotPage;

// Builds the gallery pages of kit controls on a stage widget, styled by the current theme, and writes one
// PNG per page into the output folder as "<device>-gallery-<page>.png".
class Gallery
{
public:
    Gallery(QWidget *stage, const QString &outDir, const QString &device);

    // Every page; returns the files written (empty entries for pages that failed to save).
    QStringList renderAll();

private:
    QString save(const QString &name);
    ShotPage *newPage(const QString &title);
    void clearStage();

    void buttons();
    void toggles();
    void text();
    void lists();
    void containers();
    void images();
    void callout();
    void pickers();
    void pickerOpen(bool inDrawer);
    void drawer();
    void statusPopups();

    QWidget *m_stage;
    QString m_outDir;
    QString m_device;
    QStringList m_written;
};
