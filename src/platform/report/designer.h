// The report layout designer: shows a report's bands and elements on a page-sized canvas and
// lets the user select, move and resize elements with the mouse or the arrow keys, add and
// remove them, edit their properties in a side panel and save the layout as a template file.
// The designer edits the report it is given in place; closing with changes not saved asks
// whether to save them, and answering no puts the layout back as it was when it opened.
#pragma once
#include "platform/report/report.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QScrollArea;

namespace report {

class DesignerCanvas;
class DesignerProperties;

class Designer : public QDialog {
    Q_OBJECT
public:
    explicit Designer(QWidget *parent = nullptr);
    ~Designer() override;

    // Opens the report's layout (null: none). The layout as it is now is what closing
    // without saving goes back to.
    void SetReport(Report *report);
    Report *CurrentReport() const { return report_; }
    // The template file Save writes; empty: Save asks for one.
    void SetTemplateFile(const QString &fileName);
    const QString &TemplateFile() const { return templateFile_; }

    // Changes not saved yet; whether a save wrote the file since the layout was opened.
    bool Modified() const { return modified_; }
    bool SavedOnce() const { return savedOnce_; }

    // Checks the layout against the report form's pipelines and events (and the barcodes' fixed
    // data) and writes the template. On a failure the user is told what is wrong and the file is
    // left alone; returns whether it was written.
    bool Save();

    // Selection: an element, or a band with no element selected.
    Element *SelectedElement() const;
    Band *SelectedBand() const;
    void SelectElement(Element *element);
    void SelectBand(Band *band);

    // Adds an element of the kind to the band at a position (mm within the band), with a name
    // unique in the report and a default size, and selects it.
    Element *AddElement(ElementKind kind, Band &band, QPointF position);
    // Removes the selected element (the band stays selected).
    void RemoveSelected();
    // Asks the next click on a band to place an element of that kind.
    void StartAdding(ElementKind kind);

    // The canvas and where things are on it (canvas pixels), for the property panel and tests.
    QWidget *Canvas() const;
    QScrollArea *CanvasArea() const { return area_; }
    double Scale() const;                                 // pixels per millimetre
    QRect ElementRect(const Element &element) const;
    QPoint BandPoint(const Band &band, QPointF mm) const;  // a point within a band
    QAction *AddAction(ElementKind kind) const;
    QAction *SaveAction() const { return saveAction_; }
    QAction *DeleteAction() const { return deleteAction_; }

    // Every kind the designer adds, with its caption.
    static QList<ElementKind> AddableKinds();
    static QString KindCaption(ElementKind kind);
    static QString BandCaption(const Band &band, const Report &report);

public Q_SLOTS:
    void reject() override;   // closing: asks about unsaved changes

Q_SIGNALS:
    void layoutChanged();

private:
    friend class DesignerCanvas;
    friend class DesignerProperties;
    void Changed();              // the layout was edited
    void SelectionChanged();
    void GeometryChanged();      // the selected element moved or was resized
    void UpdateTitle();
    QString UniqueName(ElementKind kind) const;

    Report *report_ = nullptr;
    QString templateFile_;
    QString snapshot_;           // the layout when opened
    bool modified_ = false;
    bool savedOnce_ = false;
    DesignerCanvas *canvas_ = nullptr;
    DesignerProperties *properties_ = nullptr;
    QScrollArea *area_ = nullptr;
    QLabel *status_ = nullptr;
    QList<QAction *> addActions_;
    QAction *saveAction_ = nullptr, *deleteAction_ = nullptr;
};

} // namespace report
