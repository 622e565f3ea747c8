// The about box: the product's picture with its title, the version and the maker's web
// address (a setting of the program's configuration, group "Sobre").
#pragma once
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

// Settings of the about box (ConfiguracaoPrograma): "Sobre/Fabricante" and "Sobre/Site".
QString NomeFabricante();
QString SiteFabricante();

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget *parent = nullptr);
    // Caption, title and version lines (run when shown).
    void FormShow();
    // Opens the maker's web address (tests replace the opener).
    void lb_LinkClick();
    static void DefineAbreEndereco(std::function<void(const QString &)> abre);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *Image1, *ProductName, *Version, *lbSistema, *Comments, *Label1, *lb_Link, *Label2, *lb_Aqui;
};
