// The main window's commands: the classic layout (menu bar "Menu" and the toolbar "ToolBar"),
// the tree layout (banner panel and the sliding tree menu), the light and dark colour schemes,
// the background picture of the work area, and the session's permissions applied to all of it.
#pragma once
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QTreeWidget;
class QWidget;
class TfrmMenu;

class TMenusPrincipal : public QObject {
    Q_OBJECT
public:
    // Builds the menus, the toolbar, the tree layout's panels and the background painting of the
    // main window's work area. Commands open screens through frmMenu->AbreTela and switch user or
    // close through the main window's TrocadeUsuarioClick / MenuFecharClick.
    explicit TMenusPrincipal(TfrmMenu *menu);
    ~TMenusPrincipal() override;

    // The light (true) or dark (false) colour scheme.
    void AplicaTema(bool claro);
    bool TemaClaro() const;
    // Reads "MENU"/"LayoutNovo" of the settings file and applies that layout.
    void CarregaLayoutMenu();
    // Switches between the classic and the tree layout; AplicaLayout places the top panel's
    // controls and shows the chosen layout (the main window's first show runs it).
    void AlternaLayout();
    void AplicaLayout();
    bool LayoutNovo() const;
    // Writes "MENU"/"LayoutNovo" and "GERAL"/"MenuClaro".
    void SalvaPreferenciasMenu();
    // Menu items enabled and toolbar buttons shown by the session's permissions (after each login).
    void AplicaPermissoes();
    // Rebuilds the tree menu from its table (first activation and every user switch).
    void MontaMenuArvore();
    // Loads the picture file painted at the work area's top right; a file that cannot be read
    // is ignored (false).
    bool CarregaImagemFundo(const QString &arquivo);

    // Menus the BI launchers fill: "Consultas" of the menu bar, "BI   " of the tree panel's
    // popup, and the help menu that gets their about items.
    QMenu *MenuItemConsultas() const;
    QMenu *Consulta1() const;
    QMenu *Ajuda2() const;

private:
    TfrmMenu *menu_;
};
